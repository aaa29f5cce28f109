let y = a plus b ;;
