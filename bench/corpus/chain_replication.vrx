specification chain_replication

(* Chain replication (van Renesse and Schneider). Servers form a chain.
   Updates enter at the head, are applied by every server and passed to
   its successor; the tail acknowledges to the client and sends the
   acknowledgement back up the chain so that servers can drop the update
   from their pending list. Queries are answered by the tail alone. *)

parameter chain : Loc Bag ;;
parameter head : Loc ;;
parameter tail : Loc ;;
parameter successor : Loc -> Loc ;;
parameter predecessor : Loc -> Loc ;;
parameter clients : Loc Bag ;;

type Key = Int ;;
type Value = Int ;;
type Seq = Int ;;
type Update = Seq * Loc * Key * Value ;;
type Query = Loc * Key ;;
type Store = (Key * Value) List ;;

MSGS (``update`` : Update, send forward, base updates)
     (``query`` : Query, send ask, base queries)
     (``ack`` : Seq, send sendAck, base acks)
     (``answer`` : Key * Value, send reply, base answers) ;;

letrec lookup (k : Key) (s : Store) =
  case s of nil => 0
  of h . t => case h of (k2, v) => if k = k2 then v else lookup k t ;;

letrec without (k : Key) (s : Store) =
  case s of nil => nil
  of h . t => case h of (k2, v) => if k = k2 then without k t else h . without k t ;;

let write (k : Key) (v : Value) (s : Store) : Store = (k, v) . without k s ;;

let seqOf (u : Update) = case u of (n, c, k, v) => n ;;
let clientOf (u : Update) = case u of (n, c, k, v) => c ;;

(* Every server applies every update it receives. *)
let apply me (u : Update) (s : Store) = case u of (n, c, k, v) => write k v s ;;
let store = apply ^| updates ; Prior(self) ? {nil} | ;;

(* Pass the update on, or acknowledge at the tail. *)
let onUpdate me (u : Update) =
  if me = tail then {reply (clientOf u) (seqOf u, 0); sendAck (predecessor me) (seqOf u)}
  else {forward (successor me) u} ;;
let propagating = onUpdate | updates | ;;

(* Pending updates: added on arrival, dropped on acknowledgement. *)
letrec dropSeq (n : Seq) (l : Update List) =
  case l of nil => nil of h . t => if seqOf h = n then t else h . dropSeq n t ;;
let track me ev (p : Update List) = case ev of inl u => u . p of inr n => dropSeq n p ;;
let asNew me u = inl u ;;
let asAck me n = inr n ;;
let changes = (asNew ^| updates |) || (asAck ^| acks |) ;;
let pending = track ^| changes ; Prior(self) ? {nil} | ;;

let onAck me (n : Seq) = if me = head then {} else {sendAck (predecessor me) n} ;;
let acknowledging = onAck | acks | ;;

(* The tail answers queries from its store. *)
let onQuery me q (s : Store) = case q of (client, k) => {reply client (k, lookup k s)} ;;
let answering = onQuery | queries ; Prior(store) | ;;

letrec count (l : Update List) = case l of nil => 0 of h . t => 1 + count t ;;
let demoStore = write 1 5 (write 2 7 nil) ;;

let firstAnswer = Once(answers) ;;
let lastStore = Prior(store) ;;
let writeThenRead = updates >>= \u. Once(answers) ;;
let workload = Send(\l. {forward head (1, l, 3, 42); ask tail (l, 3)}) ;;

main workload @ clients || (propagating || acknowledging) @ chain || answering @ {tail}
