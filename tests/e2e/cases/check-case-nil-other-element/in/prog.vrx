let g (x : Int List) = case x of nil => (nil : Bool List) of h . t => [h = 0] ;;
let k l = case l of nil => [nil; [1]] of h . t => [] ;;
typeof (g) ;;
typeof (k) ;;
