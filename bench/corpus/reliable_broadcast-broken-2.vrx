specification reliable_broadcast

(* Reliable broadcast by flooding. The source sends its message to all
   processes; a process that receives a message for the first time
   delivers it and relays it to every process; later copies are
   ignored. *)

parameter procs : Loc Bag ;;
parameter source : Loc ;;

type Payload = Int * Int ;;

MSGS (``bcast`` : Payload, broadcast relay, base copies)
     (``deliver`` : Payload, send sendDeliver, base deliveries) ;;

letrec member x l = case l of nil => false of h . t => if h = x then true else member x t ;;

(* The messages a process has seen so far. *)
let remember me p seen = if member p seen then seen else p . seen ;;
let seenSoFar = remember ^| copies ; Prior(self) ? {nil} | ;;

let fresh p seen = !(member p seen) ;;

let onCopy me p seen =
  if fresh p seen then relay procs p else {} ;;
let relaying = onCopy | copies ; Prior(seenSoFar) | ;;

let onDeliver me p seen =
  if fresh p seen then {sendDeliver me p} else {} ;;
let delivering = onDeliver | copies ; Prior(seenSoFar) | ;;

let firstCopy = Once(copies) ;;
let everything = copies || copies ;;

let origin = Send(\l. if l = source then relay procs 42 else {}) ;;

main origin || (relaying || delivering) @ procs
