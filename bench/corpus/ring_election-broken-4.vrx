specification ring_election

(* Leader election on a unidirectional ring (Chang and Roberts). Every
   node sends its identifier to its successor; a node forwards the
   identifiers larger than its own and drops the smaller ones; the node
   whose own identifier comes back is the leader and announces itself. *)

parameter nodes : Loc Bag ;;
parameter uid : Loc -> Int ;;
parameter succ : Loc -> Loc ;;
parameter starter : Loc ;;

MSGS (``vote`` : Int, msg mkVote, send sendVote, base votes)
     (``leader`` : Loc, msg mkLeader, send sendLeader, base leaders) ;;

type Status = Bool * Int ;;

(* What a node does with an identifier it receives. *)
let bigger (me : Loc) (v : Int) = v > uid me ;;
let mine (me : Loc) (v : Int) = v = uid me ;;

let onVote me v =
  if bigger me v then {sendVote (succ me) v}
  else if mine me v then {sendLeader (succ me) me}
  else {} ;;

(* The leader's announcement travels once around the ring. *)
let onLeader me ldr =
  if ldr = me then {} else {sendLeader (succ me) ldr} ;;

let forwarded = onVote | votes | ;;
let announced = onLeader | leaders | ;;

(* The largest identifier a node has seen so far. *)
let keepMax me v best = if v > best then v else best ;;
let largest = keepMax ^| votes ; Prior(self) ? (\l. {uid l}) | ;;

let status me v : Status = (mine me v, if bigger me v then v else uid me) ;;
let firstLeader = Once(leaders) ;;
let lastVote = Prior(uid) ;;

letrec maxOf l = case l of nil => 0 of h . t => if h > maxOf t then h else maxOf t ;;
let ids = [3; 9; 4; 1] ;;
let winner = maxOf ids ;;

let start = Send(\l. if l = starter then {sendVote (succ l) (uid l)} else {}) ;;
let onRing = (forwarded || announced) @ nodes ;;

main start || onRing
