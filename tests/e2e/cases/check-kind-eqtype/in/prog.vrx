let b = op == (\x. x) ;;
