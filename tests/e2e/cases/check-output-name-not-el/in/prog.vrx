let a = 1 + true ;;
