infix 5 plus ;;
infixr cons ;;
infix 007 + ;;
typeof (f) ;;
typeof ( = ) ;;
import a base = ;;
MSGS ;;
