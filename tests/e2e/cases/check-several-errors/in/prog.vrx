let f (x : Int) = x ;;
let a = f true ;;
let b = f nil ;;
let c = 1 + f ;;
let ok = f 3 ;;
