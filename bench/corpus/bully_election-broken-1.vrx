specification bully_election

(* The bully algorithm (Garcia-Molina). A process that suspects the
   coordinator sends an election message to every process with a higher
   identifier. A process that receives an election message from a lower
   process answers ok and starts an election of its own. A process that
   gets no ok before its timer fires declares itself coordinator and
   tells everyone below it. *)

parameter procs : Loc Bag ;;
parameter uid : Loc -> Int ;;
parameter higher : Loc -> Loc Bag ;;
parameter lower : Loc -> Loc Bag ;;
parameter suspecter : Loc ;;
parameter waitTime : Int ;;

type Id = Int ;;
(* Whether an election is running, whether an ok arrived, the coordinator known. *)
type Status = Bool * Bool * Id ;;

MSGS (``election`` : Loc * Id, broadcast bcastElection, base elections)
     (``ok`` : Id, send sendOk, base oks)
     (``coordinator`` : Loc * Id, broadcast bcastCoord, base coordinators)
     (``timeout`` : Id, send setTimeout, base timeouts) ;;

let initial : Status = (false, false, 0) ;;

let running (s : Status) = case s of (r, o, c) => r ;;
let answered (s : Status) = case s of (r, o, c) => o ;;
let leaderOf (s : Status) = case s of (r, o, c) => c ;;

(* The events that change the status. *)
type Event = (Loc * Id) + (Id + (Loc * Id)) ;;
let asElection me e = inl e ;;
let asOk me k = inr (inl k) ;;
let asCoord me c = inr (inr c) ;;
let events = (asElection ^| elections |) || (asOk ^| oks |) || (asCoord ^| coordinators |) ;;

let update me (ev : Event) (s : Status) : Status =
  case s of (r, o, c) =>
    case ev of inl e => (true, o, c)
    of inr x => case x of inl k => (r, true, c)
    of inr cd => (case cd of (who, id) => (false, false, id)) ;;
let status = update ^| events ; Prior(self) ? {initial} | ;;

(* Start an election: ask the higher processes. *)
let startElection me = bcastElection (higher me) (me, uid me) ;;

let fromBelow me e = case e of (from, id) => id < uid me ;;

let onElection me e = case e of (from, id) => if fromBelow me e then {sendOk from (uid me)} else {} ;;
let answering = onElection | elections | ;;

(* A process that answered starts its own election, unless one is running. *)
let cascade me e (s : Status) =
  if fromBelow me e & !(running s) then startElection me else {} ;;
let cascading = cascade | elections ; Prior(status) | ;;

(* Every election a process joins arms its timer. *)
let arm me e = {setTimeout me waitTime} ;;
let arming = arm | elections | ;;

(* The timer fires: without an ok, this process wins. *)
let onTimeout me t (s : Status) =
  if running s & !(answered s) then bcastCoord (lower me) (me, uid me) else {} ;;
let timing = onTimeout | timeouts ; Prior(initial) | ;;

letrec maxId (l : Id List) = case l of nil => 0 of h . t => if h > maxId t then h else maxId t ;;
let expected = maxId [4; 7; 2] ;;

let firstCoordinator = Once(coordinators) ;;
let previousStatus = Prior(status) ;;
let okThenCoord = oks >>= \k. Once(coordinators) ;;

let suspect = Send(\l. if l = suspecter then startElection l else {}) ;;

main suspect || (answering || cascading || arming || timing) @ procs
