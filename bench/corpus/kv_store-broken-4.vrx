specification kv_store

(* A replicated key-value store. Clients send put and get requests to the
   primary; the primary applies puts to its table, forwards them to the
   backups, and answers gets from its table. *)

parameter primary : Loc ;;
parameter backups : Loc Bag ;;
parameter clients : Loc Bag ;;

type Key = Int ;;
type Value = Int ;;
type Entry = Key * Value ;;
type Request = Loc * Key ;;

MSGS (``put`` : Entry, send sendPut, base puts)
     (``get`` : Request, send sendGet, base gets)
     (``reply`` : Key * Value * Bool, send sendReply, base replies)
     (``replicate`` : Key, broadcast bcastReplicate, base replications) ;;

(* Tables are association lists, newest entry first. *)
letrec find k table =
  case table of nil => inr ()
  of h . t => case h of (k2, v) => if k2 = k then inl v else find k t ;;

letrec remove k table =
  case table of nil => nil
  of h . t => case h of (k2, v) => if k2 = k then remove k t else h . remove k t ;;

let store e table = case e of (k, v) => e . remove k table ;;
letrec size table = case table of nil => 0 of h . t => 1 + size t ;;

(* The primary's table and a backup's table follow the same updates. *)
let apply me e table = store e table ;;
let primaryTable = apply ^| puts ; Prior(self) ? {nil} | ;;
let backupTable = apply ^| replications ; Prior(self) ? {nil} | ;;

let onPut me e = bcastReplicate backups e ;;
let replicating = onPut | puts | ;;

let answer me r table =
  case r of (client, k) =>
    case find k table of inl v => {sendReply client (k, v, true)}
                    of inr u => {sendReply client (k, 0, false)} ;;
let answering = answer | gets ; Prior(primaryTable) | ;;

(* A client's view: the last reply it got for every key. *)
let remember me r seen = case r of (k, v, ok) => if ok then store (k, v) seen else seen ;;
let clientView = remember ^| replies ; Prior(self) ? {nil} | ;;

let firstReply = Once(replies) ;;
let requests = puts || replications ;;

let demo = Send(\l. {sendPut primary (1, 10); sendGet primary (l, 1)}) ;;
let tableSize = size [(1, 2); (3, 4)] ;;

main demo @ clients || (replicating || answering) @ {primary}
