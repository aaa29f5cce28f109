let t f x = f (f x) ;;
let it = t (\y. y) 1 ;;
