letrec count l = case l of nil => 0 of h . t => 1 + count t ;;
let flags (x : Int List) : Bool List = case x of h . t => [true] of nil => nil ;;
