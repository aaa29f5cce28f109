let eq x y = x = y ;;
let f a = eq a a ;;
let g = f (\z. z) ;;
let h = f 1 + true ;;
let p q = (eq q [q], q 1) ;;
