let a = y ;;
