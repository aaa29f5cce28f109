let e = op = ;;
