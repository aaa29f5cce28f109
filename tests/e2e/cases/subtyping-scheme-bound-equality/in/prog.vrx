letrec lookup who = if fst t = who then 0 else lookup who ;;
let x = lookup (y @ z) ;;
