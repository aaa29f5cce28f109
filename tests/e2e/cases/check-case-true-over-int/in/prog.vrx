let g (b : Int) = case b of true => 1 of false => 0 ;;
