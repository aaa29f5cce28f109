specification constructs

parameter p : Int ;;
parameter loc : Loc ;;
constant c : Int ;;
constant g : Int -> Bool ;;
constant o : 'a -> 'a with 'a in { Int, Bool } ;;
type Pair = Int * Bool ;;
MSGS (ping : ``ping`` , Int) ;;

let x = 1 + 2 * 3 - p ;;
let id y = y ;;
let pr : Pair = (id 1, id true) ;;
let l = [1; 2; 3] ;;
let l2 = 0 . l ++ nil ;;
let bg = {1; 2} ;;
let f a b = if a < b then a else b ;;
let lam = \z. z + 1 ;;
let s = case inl 1 of inl u => u of inr w => w + 1 ;;
letrec fact n = if n = 0 then 1 else n * fact (n - 1) ;;
let w = (v + 1) where v = 2 ;;
let loc2 = let q = 3 in q * q ;;
let infix 6 plus a b = a + b ;;
let sum = 1 plus 2 ;;
let ov = (o 1, o true) ;;
let t = fst (1, true) ;;
let sd = snd (1, true) ;;
let bo = !(g c) ;;
let str = "text" ;;
let at = `atom` ;;
let r = 1.5 ;;
typeof (id) ;;
typeof (fact) ;;
let k1 = Base(``ping`` @ {loc}) ;;
let k2 = k1 || k1 ;;
let k4 = Prior(k1) ;;
let k5 = Once(k1) ;;
let k6 = k1 until k1 ;;
let k3 = k1 @ {loc} ;;
