specification independent

let double x = x * 2 ;;
let e1 = 1 + true ;;
let pair = (double 3, [1; 2]) ;;
let e2 = if 1 then 2 else 3 ;;
let pick v = case v of inl p => p + 1 of inr q => if q then 1 else 0 ;;
let e3 = (3 * 4) + false ;;
let total = pick (inl 5) + pick (inr true) ;;
let e4 = [1; true] ;;
let twice f y = f (f y) ;;
let e5 = fst 1 ;;
let e6 = nowhere + 1 ;;
let e7 = [1] + 2 ;;
let e8 = 2 true ;;
let last = fst pair + total ;;
