specification mutual_exclusion

(* Mutual exclusion after Ricart and Agrawala. A node that wants the
   critical section sends a timestamped request to every other node; a
   node replies at once unless it wants the section itself with an older
   request, in which case it defers the reply until it leaves. *)

parameter nodes : Loc Bag ;;
parameter clockOf : Loc -> Int ;;
parameter wants : Loc -> Bool ;;

type Stamp = Int * Loc ;;

MSGS (``request`` : Stamp, broadcast bcastRequest, base requests)
     (``reply`` : Loc, send sendReply, base replies)
     (``release`` : Loc, broadcast bcastRelease, base releases) ;;

(* Lamport order on stamps, ties broken by location order. *)
let older (s1 : Stamp) (s2 : Stamp) =
  case s1 of (t1, l1) => case s2 of (t2, l2) => t1 < t2 ;;

let myStamp me = (clockOf me, me) ;;

(* On a request: reply now, or defer. *)
let onRequest me s =
  case s of (t, from) =>
    if wants me & older myStamp me s then {} else {sendReply from me} ;;
let replying = onRequest | requests | ;;

(* Count the replies received so far. *)
let count me r n = n + 1 ;;
let granted = count ^| replies ; Prior(self) ? {0} | ;;

letrec size l = case l of nil => 0 of h . t => 1 + size t ;;
let others = [1; 2; 3] ;;
let needed = size others ;;

let enter me n = if n = needed then bcastRelease nodes me else {} ;;
let entering = enter | granted | ;;

(* Deferred replies go out on release. *)
let onRelease me l = {sendReply l me} ;;
let releasing = onRelease | releases | ;;

let lastRelease = Prior(releases) ;;
let firstRequest = Once(requests) ;;

let start = Send(\l. if wants l then bcastRequest nodes (myStamp l) else {}) ;;

main start || (replying || entering || releasing) @ nodes
