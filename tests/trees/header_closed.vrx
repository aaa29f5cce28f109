specification s ;;
