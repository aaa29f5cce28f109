let small = 2147483647 ;;
let large = 2147483648 ;;
