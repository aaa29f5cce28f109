let x = 3;;
let f y = y + x;;
