let (x + y) = e ;;
