specification clock_sync

(* Clock synchronisation in the manner of Cristian and Lamport. Clients
   ask a time server for the time and set their clock to the server's
   answer plus half the round trip; every process also keeps a Lamport
   clock that it advances on every event and on every message. *)

parameter server : Loc ;;
parameter clients : Loc Bag ;;
parameter localTime : Loc -> Int ;;
parameter drift : Int ;;

type Stamp = Int ;;
type Request = Loc * Stamp ;;
type Reply = Stamp * Stamp ;;

MSGS (``request`` : Request, send ask, base requests)
     (``reply`` : Reply, send answer, base replies)
     (``event`` : Loc * Stamp, broadcast announce, base events) ;;

(* Cristian: the server stamps the request with its own time. *)
let onRequest me r = case r of (client, sent) => {answer (sent, localTime me) client} ;;
let serving = onRequest | requests | ;;

let estimate me r = case r of (sent, serverTime) =>
  serverTime + (localTime me - sent) / 2 ;;
let offset me r old = estimate me r - localTime me ;;
let offsets = offset ^| replies ; Prior(self) ? {0} | ;;

let adjusted me o = localTime me + o ;;
let clocks = (\l. \o. adjusted l o) ^| offsets | ;;
let sameReplies me rs = rs ;;
let replyBags = sameReplies @| replies | ;;

let tooFar me o = o > drift or o < 0 - drift ;;

(* Lamport: max of own clock and the message's stamp, plus one. *)
let larger a b = if a > b then a else b ;;
let tick me e clock = case e of (who, stamp) => larger clock stamp + 1 ;;
let lamport = tick ^| events ; Prior(self) ? (\l. {localTime l}) | ;;

let onEvent me e = case e of (who, stamp) =>
  if who = me then {} else announce clients (me, stamp + 1) ;;
let echoing = onEvent | events | ;;

letrec average l n s = case l of nil => (if n = 0 then 0 else s / n)
  of h . t => average t (n + 1) (s + h) ;;
let mean = average [3; 5; 7] 0 0 ;;

let firstReply = Once(replies) ;;
let lastOffset = Prior(offsets) ;;
let asking = Send(\l. {ask server (l, localTime l)}) ;;

main asking @ clients || serving @ {server} || echoing @ clients
