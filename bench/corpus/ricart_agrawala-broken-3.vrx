specification ricart_agrawala

(* Ricart-Agrawala mutual exclusion. A process that wants the critical
   section stamps a request with its Lamport clock and sends it to all
   others. A process replies at once unless it is in the critical section
   or has an earlier request of its own (ties broken by identifier); such
   requests are deferred and answered when it leaves. A requester enters
   after a reply from every other process. *)

parameter procs : Loc Bag ;;
parameter others : Loc -> Loc Bag ;;
parameter uid : Loc -> Int ;;
parameter peers : Int ;;
parameter wantsAt : Loc -> Int ;;

type Clock = Int ;;
type Request = Loc * Clock ;;
(* Lamport clock, own request time (0 when none), replies counted,
   inside the critical section, deferred requesters. *)
type Mutex = Clock * Clock * Int * Bool * Loc List ;;

MSGS (``request`` : Request, broadcast bcastRequest, base requests)
     (``reply`` : Loc, send sendReply, broadcast bcastReply, base replies)
     (``release`` : Clock, send sendRelease, base releases) ;;

let start : Mutex = (0, 0, 0, false, nil) ;;

let clockOf (m : Mutex) = case m of (c, r, n, i, d) => c ;;
let ownStamp (m : Mutex) = case m of (c, r, n, i, d) => r ;;
let inside (m : Mutex) = case m of (c, r, n, i, d) => i ;;
let deferred (m : Mutex) = case m of (c, r, n, i, d) => d ;;

let max a b = if a > b then a else b ;;

(* Priority: the earlier stamp wins, the smaller identifier on a tie. *)
let before (s1 : Clock) (p1 : Loc) (s2 : Clock) (p2 : Loc) =
  s1 < s2 or (s1 = s2 & uid p1 < uid p2) ;;

let mustDefer me (q : Request) (m : Mutex) =
  case q of (who, stamp) =>
    inside m or (ownStamp m > 0 & before (ownStamp m) me stamp who) ;;

type Event = Request + (Loc + Clock) ;;
let asRequest me q = inl q ;;
let asReply me r = inr (inl r) ;;
let asRelease me c = inr (inr c) ;;
let events = (asRequest ^| requests |) || (asReply ^| replies |) || (asRelease ^| releases |) ;;

let step me (e : Event) (m : Mutex) : Mutex =
  case m of (c, r, n, i, d) =>
    case e of inl q =>
      (case q of (who, stamp) =>
         if mustDefer me q m then (max c stamp + 1, r, n, i, who . d)
         else (max c stamp + 1, r, n, i, d))
    of inr x => case x of inl from =>
      (if n + 1 = peers then (c + 1, r, n + 1, true, d) else (c + 1, r, n + 1, i, d))
    of inr t => (c + 1, 0, 0, false, nil) ;;
let mutex = step ^| events ; Prior(self) ? {start} | ;;

(* Answer a request now, or not at all until the release. *)
let onRequest me q (m : Mutex) =
  case q of (who, stamp) => if mustDefer me q m then {} else {sendReply who me} ;;
let replying = onRequest | requests ; Prior(mutex) | ;;

(* The deferred requesters, as a bag of locations. *)
let waiting (m : Mutex) = (deferred m) /~ ;;

let onRelease me c (m : Mutex) = sendReply (waiting m) me ;;
let releasing = onRelease | releases ; Prior(mutex) | ;;

let ask = Send(\l. bcastRequest (others l) (l, wantsAt l)) ;;

let firstEntry = Once(replies) ;;
let lastMutex = Prior(mutex) ;;
let grantThenRelease = replies >>= \r. Once(releases) ;;
let selfFirst me = before 1 me 2 me ;;

main ask @ procs || (replying || releasing) @ procs
