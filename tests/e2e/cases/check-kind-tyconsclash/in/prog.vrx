let g f = (f 1, f true) ;;
