let w (struct : base) [] [a; b] (c : Int) ( ) (p : T : U) = 1 ;;
let (x . xs) = e ;;
let (a, b, c) = e ;;
let (a , b) = e ;;
let [x ; y ; z] = e ;;
let f = \ (x . y) : T : U . x ;;
let g = \ x . x ;;
let (h t) = e ;;
let ("s", `a`, 1.5, struct : =) = e ;;
let (
  a
  ,
  b
) = e ;;
