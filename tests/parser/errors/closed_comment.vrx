let x = 1 *) ;;
