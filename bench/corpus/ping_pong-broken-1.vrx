specification ping_pong

(* A client pings a server with a sequence number; the server answers
   every ping with a pong carrying the same number; the client counts
   the round trips and pings again until it has done enough. *)

parameter server : Loc ;;
parameter client : Loc ;;
parameter rounds : Int ;;

MSGS (ping : ``ping`` , Int)
     (pong : ``pong`` , Int)
     (``start`` : Unit, send sendStart) ;;

let pingMsg n = (server, MSG(``ping``, n)) ;;
let pongMsg n = (client, MSG(``pongs``, n)) ;;

let onPing me n = {pongMsg n} ;;
let answering = onPing | ping | ;;

let onPong me n = if n < rounds then {pingMsg (n + 1)} else {} ;;
let continuing = onPong | pong | ;;

let count me n c = c + 1 ;;
let trips = count ^| pong ; Prior(self) ? {0} | ;;

let firstPing = Once(ping) ;;
let lastPong = Prior(pong) ;;
let both = ping || ping ;;

letrec sum l = case l of nil => 0 of h . t => h + sum t ;;
let expected = sum [1; 2; 3] ;;

let kick = Send(\l. if l = client then {pingMsg 0} else {}) ;;

main kick || answering @ {server} || continuing @ {client}
