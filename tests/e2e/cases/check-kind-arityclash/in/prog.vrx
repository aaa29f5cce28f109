constant 'a L : Type ;; constant c : (Int, Bool) L ;;
