let x = 1;;
let y = x + 2;;
