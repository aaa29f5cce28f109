let x = 1 ;;
