specification ping

(* A location answers every ping with a pong. *)
parameter loc : Loc ;;

let f x = x + 1 ;;
