main x ;;
