infixr 6 cat ;;
let a = x + y cat z - w ;;
let b = if c
  then f
    x else y ;;
main p . q ++ r @ s
