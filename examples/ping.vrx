specification ping

(* A location answers every ping with a pong carrying the same number. *)

parameter server : Loc ;;
parameter clients : Loc Bag ;;

MSGS (ping : ``ping`` , Int)
     (pong : ``pong`` , Int) ;;

let pings = Base(``ping`` @ {server}) ;;
let pongs = Base(``pong`` @ clients) ;;
let both = pings || pings ;;
let firstPing = Once(pings) ;;
let lastPing = Prior(pings) ;;

(* The answer to a ping numbered n. *)
let answer n = n + 1 ;;
let answered n = answer n > n ;;
let rounds = [1; 2; 3] ;;
letrec count l = case l of nil => 0 of h . t => 1 + count t ;;
let total = count rounds ;;
