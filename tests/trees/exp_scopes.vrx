let a = let infix 6 plus x y = x in 1 plus 2;;
let b = 1 plus 2;;
let c = (x plus y) where infixr 3 plus x y = y;;
let d = letrec f x = f x in(f);;
let e = \x . x;;
let f = \ x : Int . (x) /~;;
