let a = 1 ;;
let x = `abc ;;
