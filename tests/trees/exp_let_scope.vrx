let a = let infix 6 plus x y = x plus y in 1 plus 2;;
let b = a & let x = 1 in x or b;;
