let f (x : 'a) (y : 'b) = if true then x else y ;;
