let a f = f f ;;
