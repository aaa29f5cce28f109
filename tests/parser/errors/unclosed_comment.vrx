let x = 1 ;;
(* open (* nested *)
