] let x = 1 ;;
