specification broken_leader

(* The leader election of leader.vrx with a handful of type errors. *)

parameter nodes : Loc Bag ;;
parameter uid : Loc -> Int ;;

MSGS (vote : ``vote`` , Int) ;;

let votes = Base(``vote`` @ nodes) ;;
let ballots = Base(``ballot`` @ nodes) ;;

let forward (me : Loc) (v : Int) = v > uid me ;;
let elected (me : Loc) v = if forward me v then v else false ;;

let largest a b = if a < b then b else a ;;
letrec maxOf l = case l of nil => 0 of h . t => largest h (maxOf t) ;;
let winner = maxOf [3; true; 4] ;;
let announce = uid winner ;;
