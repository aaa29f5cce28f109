constant Tree : Type ;;
parameter base : Type ;;
let ((f) x . g y) = e ;;
constant o : Int with 'a in { a : Int, b : Bool, (Int, Bool) M } ;;
let (x) : Int = e ;;
let (a : Int, b) = e ;;
