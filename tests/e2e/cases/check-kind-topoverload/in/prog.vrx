constant o : 'a -> 'a with 'a in { Int, Bool } ;; let x = o ;;
