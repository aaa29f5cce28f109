infix 99999999999 f ;;
let x = ( 1 ;;
