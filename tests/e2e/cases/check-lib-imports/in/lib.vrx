constant f : Int -> Bool ;;
constant g : Bool ;;
constant h : Int ;;
let bad = 1 + true ;;
