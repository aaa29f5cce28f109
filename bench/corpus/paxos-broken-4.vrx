specification paxos

(* Single-decree Paxos with one proposer and a set of acceptors. Phase 1:
   the proposer sends prepare(b) and waits for promises from a majority;
   an acceptor promises not to accept ballots below b and reports the
   value it accepted last. Phase 2: the proposer sends accept(b, v) with
   the value of the highest ballot reported, or its own value; acceptors
   accept unless they promised a higher ballot; a majority of accepted
   messages decides the value. *)

parameter proposer : Loc ;;
parameter acceptors : Loc Bag ;;
parameter learners : Loc Bag ;;
parameter majority : Int ;;
parameter myValue : Int ;;

type Ballot = Int ;;
type Proposal = Ballot * Int ;;
(* The ballot promised and the proposal accepted last, if any. *)
type AcceptorState = Ballot * Proposal ;;
type Promise = Loc * Ballot * Proposal ;;

MSGS (``prepare`` : Ballot, broadcast bcastPrepare, base prepares)
     (``promise`` : Promise, send sendPromise, base promises)
     (``accept`` : Proposal, broadcast bcastAccept, base accepts)
     (``accepted`` : Loc * Proposal, broadcast bcastAccepted, base accepteds)
     (``decided`` : Int, send sendDecided, base decisions) ;;

let none : Proposal = (0, 0) ;;
let initial : AcceptorState = (0, none) ;;

let higher (p : Proposal) (q : Proposal) = case p of (b1, v1) => case q of (b2, v2) => b1 > b2 ;;
let better p q = if higher p q then p else q ;;

(* Acceptor. *)
let promised st = case st of (b, p) => b ;;
let lastAccepted st = case st of (b, p) => p ;;

let onPrepare me b st =
  if b > promised st then {sendPromise proposer (me, b, lastAccepted st)} else {} ;;

let acceptorStep me m st =
  case m of inl b => if b > promised st then (b, lastAccepted st) else st
  of inr p => case p of (b, v) => if b < promised st then st else (b, p) ;;

let asPrepare me b = inl b ;;
let asAccept me p = inr p ;;
let requests = (asPrepare ^| prepares |) || (asAccept ^| accepts |) ;;
let acceptorState = acceptorStep ^| requests ; Prior(self) ? {initial} | ;;

let promising = onPrepare | prepares ; Prior(acceptorStep) | ;;

let onAccept me p st =
  case p of (b, v) => if b < promised st then {} else bcastAccepted learners (me, p) ;;
let accepting = onAccept | accepts ; Prior(acceptorState) | ;;

(* Proposer: count the promises of the current ballot and keep the best
   proposal reported. *)
type Phase1 = Ballot * Int * Proposal ;;
let start : Phase1 = (1, 0, none) ;;

let onPromise me pr st =
  case pr of (who, b, p) =>
    case st of (b0, n, best) =>
      if b = b0 then (b0, n + 1, better p best) else st ;;
let phase1 = onPromise ^| promises ; Prior(self) ? {start} | ;;

let chosen best = case best of (b, v) => if b = 0 then myValue else v ;;

let onPhase1 me st =
  case st of (b, n, best) =>
    if n = majority then bcastAccept acceptors (b, chosen best) else {} ;;
let proposing = onPhase1 | phase1 | ;;

(* Learner: count the acceptances of each proposal. *)
letrec countFor p l = case l of nil => 0
  of h . t => if h = p then 1 + countFor p t else countFor p t ;;

let hear me a seen = case a of (who, p) => p . seen ;;
let heard = hear ^| accepteds ; Prior(self) ? {nil} | ;;

let onHeard me seen =
  case seen of nil => {}
  of p . rest => if countFor p seen = majority then (case p of (b, v) => {sendDecided me v}) else {} ;;
let learning = onHeard | heard | ;;

let firstDecision = Once(decisions) ;;
let afterPrepare = prepares >>= \b. Once(promises) ;;
let begin = Send(\l. if l = proposer then bcastPrepare acceptors 1 else {}) ;;

main begin || proposing @ {proposer} || (promising || accepting) @ acceptors || learning @ learners
