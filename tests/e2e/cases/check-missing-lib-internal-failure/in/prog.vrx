let a = 1 ;;
