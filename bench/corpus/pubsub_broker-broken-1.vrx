specification pubsub_broker

(* A publish-subscribe broker with topics. Subscribers send subscribe and
   unsubscribe requests; publishers send events on a topic; the broker
   keeps, for every topic, the list of its subscribers and a sequence
   number, and delivers each event with its sequence number to every
   current subscriber of the topic. Subscribers count the gaps they see. *)

parameter broker : Loc ;;
parameter publishers : Loc Bag ;;
parameter subscribers : Loc Bag ;;
parameter interest : Loc -> Int ;;
parameter topicOf : Loc -> Int ;;

type Topic = Int ;;
type Event = Topic * Int ;;
type Delivery = Topic * Int * Int ;;
type Subscription = Loc * Topic ;;
(* For every topic: its subscribers and the next sequence number. *)
type Table = (Topic * Loc List * Int) List ;;

MSGS (``subscribe`` : Subscription, send sendSub, base subs)
     (``unsubscribe`` : Subscription, send sendUnsub, base unsubs)
     (``publish`` : Event, send sendPub, base pubs)
     (``deliver`` : Delivery, broadcast fanOut, base deliveries) ;;

letrec remove x l = case l of nil => nil of h . t => if h = x then remove x t else h . remove x t ;;

letrec entry (tp : Topic) (t : Table) =
  case t of nil => (tp, nil, 0)
  of h . rest => case h of (tp2, l, n) => if tp = tp2 then h else entry tp rest ;;

letrec replace e (t : Table) : Table =
  case e of (tp, l, n) =>
    case t of nil => [e]
    of h . rest => case h of (tp2, l2, n2) => if tp = tp2 then e . rest else h . replace e rest ;;

type Request = Subscription + (Subscription + Event) ;;
let asSub me s = inl s ;;
let asUnsub me s = inr (inl s) ;;
let asPub me e = inr (inr e) ;;
let requests = (asSub ^| subs |) || (asUnsub ^| unsubs |) || (asPub ^| pubs |) ;;

let update me (r : Request) (t : Table) : Table =
  case r of inl s =>
    (case s of (who, tp) => case entry tp t of (x, l, n) => replace (tp, who . remove who l, n) t)
  of inr y => case y of inl s =>
    (case s of (who, tp) => case entry tp t of (x, l, n) => replace (tp, remove who l, n))
  of inr e =>
    (case e of (tp, body) => case entry tp t of (x, l, n) => replace (tp, l, n + 1) t) ;;
let table = update ^| requests ; Prior(self) ? {nil} | ;;

let asBag (l : Loc List) = (l) /~ ;;

(* Deliver an event to the subscribers of its topic. *)
let onPub me (e : Event) (t : Table) =
  case e of (tp, body) =>
    case entry tp t of (x, l, n) => fanOut (asBag l) (tp, n, body) ;;
let delivering = onPub | pubs ; Prior(table) | ;;

(* Subscriber side: the last sequence number seen and the gaps counted. *)
let watch me (d : Delivery) st =
  case d of (tp, n, body) =>
    case st of (last, gaps) => (n, if n > last + 1 then gaps + 1 else gaps) ;;
let gapCount = watch ^| deliveries ; Prior(self) ? {(0, 0)} | ;;

let firstDelivery = Once(deliveries) ;;
let subThenDeliver = subs >>= \s. Once(deliveries) ;;
let sampleTable = replace (1, nil, 0) nil ;;

let join = Send(\l. {sendSub broker (l, interest l)}) ;;
let talk = Send(\l. {sendPub broker (topicOf l, 99)}) ;;

main join @ subscribers || talk @ publishers || delivering @ {broker}
