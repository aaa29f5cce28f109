specification s
let x = 1;;
typeof (x) ;;
import base = y ;;
main x ;;
