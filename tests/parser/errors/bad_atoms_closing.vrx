let x = ``a b` ;;
