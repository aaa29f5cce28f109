infix 5 plus ;;
let x = ( 1 ;;
