let q = 1 ;;
