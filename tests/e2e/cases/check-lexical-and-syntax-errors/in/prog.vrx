let a = 1 ;;
let = ;;
let b = a + true ;;
