let x = 1 ;;
let let y = 2 ;;
then else let z = 3 ;;
