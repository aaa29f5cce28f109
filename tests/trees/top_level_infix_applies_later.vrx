infixr 7 plus ;;
main a plus b plus c
