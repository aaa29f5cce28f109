let nil = 1 ;;
