let f l = case l of nil => 0 of h . t => 1 ;;
letrec count l = case l of nil => 0 of h . t => 1 + count t ;;
let total = count [1; 2; 3] ;;
typeof (f) ;;
typeof (count) ;;
