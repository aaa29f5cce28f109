let x = 3;;
let f y = if y < x then y + 1 else y;;
let (a, b) = (1, 2);;
