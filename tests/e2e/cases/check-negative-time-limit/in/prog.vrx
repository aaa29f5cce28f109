let a = 1 + true ;;
let b = if 1 then 2 else 3 ;;
