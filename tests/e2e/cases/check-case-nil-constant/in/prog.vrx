let f (x : Int List) : Bool List = case x of nil => nil of h . t => nil ;;
typeof (f) ;;
