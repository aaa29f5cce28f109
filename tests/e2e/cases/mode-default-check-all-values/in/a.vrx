import f;;
let x = f 1;;
