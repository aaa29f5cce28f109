specification three_phase_commit

(* Three-phase commit (Skeen). The coordinator asks every participant
   whether it can commit; on unanimous yes votes it sends pre-commit and
   waits for every acknowledgement before it sends do-commit; a single no
   vote, or a timeout before the votes are in, makes it abort. A
   participant that times out after pre-commit commits on its own. *)

parameter coordinator : Loc ;;
parameter participants : Loc Bag ;;
parameter size : Int ;;
parameter canCommit : Loc -> Int -> Bool ;;
parameter patience : Int ;;

type Txn = Int ;;
type Vote = Loc * Txn * Bool ;;
(* 0 waiting for votes, 1 pre-committed, 2 committed, 3 aborted. *)
type Phase = Int ;;
(* Transaction, phase, yes votes, acknowledgements. *)
type Coord = Txn * Phase * Int * Int ;;

MSGS (``canCommit`` : Txn, broadcast askAll, base queries)
     (``vote`` : Vote, send sendVote, base votes)
     (``preCommit`` : Txn, broadcast bcastPre, base preCommits)
     (``ack`` : Loc * Txn, send sendAck, base acks)
     (``doCommit`` : Txn * Bool, broadcast bcastDo, base outcomes)
     (``timeout`` : Txn * Phase, send setTimer, base timeouts) ;;

let waiting : Phase = 0 ;;
let prepared : Phase = 1 ;;
let committed : Phase = 2 ;;
let aborted : Phase = 3 ;;

let fresh : Coord = (0, waiting, 0, 0) ;;

let phaseOf (c : Coord) = case c of (t, p, y, a) => p ;;
let txnOf (c : Coord) = case c of (t, p, y, a) => t ;;

(* Participant: vote, acknowledge the pre-commit, arm a timer. *)
let onQuery me (t : Txn) = {sendVote coordinator (me, t, canCommit me t)} ;;
let voting = onQuery | queries | ;;

let onPre me (t : Txn) = {sendAck coordinator (me, t)} ;;
let acking = onPre | preCommits | ;;

let armPre me (t : Txn) = {setTimer me (t, prepared, 0)} ;;
let arming = armPre | preCommits | ;;

(* Coordinator: the votes and acknowledgements move it through the phases. *)
type Input = Vote + (Loc * Txn) ;;
let asVote me v = inl v ;;
let asAck me a = inr a ;;
let inputs = (asVote ^| votes |) || (asAck ^| acks |) ;;

let advance me (i : Input) (c : Coord) : Coord =
  case c of (t, p, y, a) =>
    case i of inl v =>
      (case v of (who, t2, yes) =>
         if p <> waiting then c
         else if !yes then (t2, aborted, y, a)
         else if y + 1 = size then (t2, prepared, y + 1, a)
         else (t2, p, y + 1, a))
    of inr k =>
      (if p = prepared & a + 1 = size then (t, committed, y, a + 1) else (t, p, y, a + 1)) ;;
let coord = advance ^| inputs ; Prior(self) ? {fresh} | ;;

let announce me (c : Coord) =
  if phaseOf c = prepared then bcastPre participants (txnOf c)
  else if phaseOf c = committed then bcastDo participants (txnOf c, true)
  else if phaseOf c = aborted then bcastDo participants (txnOf c, false)
  else {} ;;
let deciding = announce | coord | ;;

(* A participant whose timer fires after pre-commit commits by itself. *)
let onTimeout me tm (d : Bool) =
  case tm of (t, p) => if p = prepared & !d then {sendAck me (me, t)} else {} ;;
let decidedYet me o old = true ;;
let decided = decidedYet ^| outcomes ; Prior(self) ? {false} | ;;
let recovering = onTimeout | timeouts ; Prior(decided) | ;;

letrec countYes (l : Vote List) =
  case l of nil => 0 of h . t => (case h of (w, x, b) => if b then 1 else 0) + countYes t ;;
let sampleYes = countYes [(coordinator, 1, true); (coordinator, 1, false)] ;;

let firstOutcome = Once(outcomes) ;;
let preThenDo = preCommits >>= \t. Once(outcomes) ;;
let kickoff = Send(\l. if l = coordinator then askAll participants 1 else {}) ;;

main kickoff || deciding @ {coordinator} || (voting || acking || arming || recovering) @ participants
