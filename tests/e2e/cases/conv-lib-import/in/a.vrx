import c;;
let y = c + 1;;
