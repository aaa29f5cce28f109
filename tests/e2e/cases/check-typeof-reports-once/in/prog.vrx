let id x = x ;;
typeof (id) ;;
let a = id 1 + true ;;
typeof (a) ;;
typeof (nothing) ;;
