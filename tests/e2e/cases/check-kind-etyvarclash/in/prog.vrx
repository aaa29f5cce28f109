let f (x : 'a) = x + 1 ;;
