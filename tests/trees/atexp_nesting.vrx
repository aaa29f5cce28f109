let z = Send (
   ((x)) ) ;;
let w = [ ];;
let v = ~ ~ { } ;;
