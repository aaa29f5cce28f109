specification two_phase_commit

(* Two-phase commit. The coordinator asks every participant to prepare a
   transaction; each participant votes yes or no; the coordinator commits
   when all votes are yes and aborts otherwise, and tells everyone. *)

parameter coordinator : Loc ;;
parameter participants : Loc Bag ;;
parameter count : Int ;;
parameter canCommit : Loc -> Int -> Bool ;;

type Txn = Int ;;
type Vote = Loc * Txn * Bool ;;

MSGS (``prepare`` : Txn, broadcast bcastPrepare, base prepares)
     (``vote`` : Vote, send sendVote, base votes)
     (``decide`` : Txn * Bool, broadcast bcastDecide, base decisions)
     (``ack`` : Loc * Txn, send sendAck, base acks) ;;

(* Participant: vote on a prepare request. *)
let onPrepare me (t : Txn) = {sendVote coordinator (me, t, canCommit me t)} ;;
let voting = onPrepare | prepares | ;;

(* Participant: acknowledge the decision. *)
let onDecide me d = case d of (t, b) => {sendAck coordinator (me, t)} ;;
let acking = onDecide | decisions | ;;

(* Coordinator state: the transaction, the yes votes so far and whether
   a no vote arrived. *)
type Tally = Txn * Int * Bool ;;
let empty : Tally = (0, 0, false) ;;

let tally me v st =
  case v of (who, t, yes) =>
    case st of (t0, n, no) =>
      if t = t0 then (t0, if yes then n + 1 else n, no or !yes)
      else (t, if yes then 1 else 0, !yes) ;;

let tallies = tally ^| votes ; Prior(self) ? {empty} | ;;

let complete st = case st of (t, n, no) => no or n = count ;;
let outcome st = case st of (t, n, no) => (t, !no) ;;

let onTally me st =
  if complete st then bcastDecide participants (outcome st) else {} ;;
let deciding = onTally | tallies | ;;

(* The first decision a participant learns is the one it keeps. *)
let firstDecision = Once(decisions) ;;
let previous = Prior(tallies) ;;

letrec allYes l = case l of nil => true of h . t => (case h of (w, x, y) => y) & allYes t ;;
let sample = [(coordinator, 1, true); (coordinator, 1, false)] ;;
let unanimous = allYes sample ;;

let begin t = bcastPrepare coordinator t ;;
let kickoff = Send(\l. if l = coordinator then begin 1 else {}) ;;

let atCoordinator = deciding @ {coordinator} ;;
let atParticipants = (voting || acking) @ participants ;;

main kickoff || atCoordinator || atParticipants
