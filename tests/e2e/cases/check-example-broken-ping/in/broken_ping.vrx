specification broken_ping

(* The ping protocol of ping.vrx with three type errors. *)

parameter server : Loc ;;

MSGS (ping : ``ping`` , Int) ;;

let pings = Base(``ping`` @ {server}) ;;
let pongs = Base(``pong`` @ {server}) ;;
let answer n = n + 1 ;;
let late = answer true ;;
let ok = if answer 1 then 1 else 0 ;;
