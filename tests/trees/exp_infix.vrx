let a = x + y * z;;
let b = f  x (g y) . l;;
let c = a - b - c = d;;
let d = send msg ? y;;
main op + 1
