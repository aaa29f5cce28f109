specification dolev_strong

(* Dolev-Strong authenticated Byzantine broadcast with at most f faulty
   processes. The sender signs its value and sends it to all. In round r a
   process accepts a value carried by a chain of r distinct signatures that
   starts with the sender's; a newly accepted value is signed again and
   relayed to all. After round f + 1 a process decides the single value it
   accepted, or the default when it accepted none or more than one. *)

parameter procs : Loc Bag ;;
parameter sender : Loc ;;
parameter faults : Int ;;
parameter input : Int ;;
parameter default : Int ;;

type Value = Int ;;
type Chain = Loc List ;;
type Signed = Value * Chain ;;
(* The values accepted so far and the current round. *)
type Extracted = Value List * Int ;;

MSGS (``relay`` : Signed, broadcast bcastRelay, base relays)
     (``round`` : Int, send setRound, base rounds)
     (``decide`` : Loc * Value, send sendDecide, base decisions) ;;

letrec length (l : Chain) = case l of nil => 0 of h . t => 1 + length t ;;
letrec member x l = case l of nil => false of h . t => h = x or member x t ;;

letrec distinct (l : Chain) =
  case l of nil => true of h . t => !(member h t) & distinct t ;;

letrec lastOf (l : Chain) (d : Loc) =
  case l of nil => d of h . t => (case t of nil => h of x . y => lastOf t d) ;;

(* A chain is valid in round r when it has r distinct signers, the sender first. *)
let valid (s : Signed) (r : Int) =
  case s of (v, chain) =>
    length chain = r & distinct chain & lastOf chain sender = sender ;;

let start : Extracted = (nil, 1) ;;

let accept me (s : Signed) (e : Extracted) : Extracted =
  case e of (vals, r) =>
    case s of (v, chain) =>
      if valid s (length chain) & !(member v vals) then (v . vals, r) else e ;;
let nextRound me (k : Int) (e : Extracted) : Extracted = case e of (vals, r) => (vals, k) ;;

let asRelay me s = inl s ;;
let asRound me k = inr k ;;
let inputs = (asRelay ^| relays |) || (asRound ^| rounds |) ;;
let step me i e = case i of inl s => accept me s e of inr k => nextRound me k e ;;
let extracted = step ^| inputs ; Prior(self) ? {start} | ;;

(* Relay a value the first time it is accepted, signed by me. *)
let onRelay me (s : Signed) (e : Extracted) =
  case s of (v, chain) =>
    case e of (vals, r) =>
      if valid s (length chain) & !(member v vals) & length chain <= faults
      then bcastRelay proc (v, me . chain) else {} ;;
let relaying = onRelay | relays ; Prior(start) | ;;

(* Decide after the last round. *)
let choose (vals : Value List) = case vals of nil => default of h . t => (case t of nil => h of x . y => default) ;;
let onRound me k (e : Extracted) =
  case e of (vals, r) =>
    if k > faults + 1 then {sendDecide me (me, choose vals)} else {setRound me (k + 1)} ;;
let clocking = onRound | rounds ; Prior(extracted) | ;;

let firstDecision = Once(decisions) ;;
let relayThenDecide = relays >>= \s. Once(decisions) ;;
let sample = valid (3, [sender]) 1 ;;

let begin = Send(\l. if l = sender then bcastRelay procs (input, [l]) else {setRound l 1}) ;;

main begin @ procs || (relaying || clocking) @ procs
