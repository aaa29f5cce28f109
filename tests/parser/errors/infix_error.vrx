let y = 2 ;;
let x = + 1 ;;
