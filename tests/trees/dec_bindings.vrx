let x = 1 ;;
let base = 2 ;;
let f x (a, b) _ @ msg () 3 = x ;;
let g x y : Int = x ;;
let (x) = e ;;
let _ = e ;;
let (a, b) = let (c, d) = e1 in e2 ;;
let x : Int = 5 ;;
let (x, y) : T = e ;;
letrec h x = h x ;;
let infix 6 plus x y = x plus y ;;
let z = 1 plus 2 plus 3 ;;
let infixr 3 * (a, b) c : Int = a ;;
let infix + _ (p) = 0 ;;
let f(x)=e ;;
let k
  y
  =
  y ;;
