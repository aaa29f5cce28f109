parameter q0 : Int ;;
let e2 = q0 + true ;;
parameter q0 : Bool ;;
