specification leader_ring

(* Leader election on a unidirectional ring: every location sends its own
   identifier to its successor, forwards identifiers larger than its own,
   and declares itself leader when its own identifier comes back. *)

parameter nodes : Loc Bag ;;
parameter uid : Loc -> Int ;;
parameter succ : Loc -> Loc ;;

MSGS (vote   : ``vote``   , Int)
     (leader : ``leader`` , Loc) ;;

type Decision = Bool * Int ;;

let votes = Base(``vote`` @ nodes) ;;
let leaders = Base(``leader`` @ nodes) ;;
let heard = votes || votes ;;

(* What a location does with an identifier it receives. *)
let forward (me : Loc) (v : Int) = v > uid me ;;
let elected (me : Loc) (v : Int) = v = uid me ;;
let decide me v : Decision = (elected me v, if forward me v then v else uid me) ;;

let largest a b = if a < b then b else a ;;
letrec maxOf l = case l of nil => 0 of h . t => largest h (maxOf t) ;;

let ids = [3; 9; 4; 1] ;;
let winner = maxOf ids ;;
let stillRunning = case inl winner of inl w => w > 0 of inr u => u ;;
