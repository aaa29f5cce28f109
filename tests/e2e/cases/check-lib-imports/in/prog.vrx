import f g ;;
let x = f 1 ;;
let y = if g then 1 else 2 ;;
let z = f true ;;
let w = h ;;
