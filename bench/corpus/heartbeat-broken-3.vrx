specification heartbeat

(* A heartbeat failure detector. Every process sends a heartbeat to all
   the others at each tick of its clock; a monitor suspects a process
   whose last heartbeat is older than the timeout, and trusts it again
   when a new heartbeat arrives. *)

parameter procs : Loc Bag ;;
parameter monitor : Loc ;;
parameter timeout : Int ;;
parameter period : Int ;;

type Beat = Loc * Int ;;

MSGS (``tick`` : Int, send sendTick, base ticks)
     (``beat`` : Beat, broadcast bcastBeat, base beats)
     (``suspect`` : Loc, send sendSuspect, base suspicions)
     (``trust`` : Loc, send sendTrust, base trusts) ;;

(* Each process beats on every tick and schedules the next tick. *)
let onTick me n = bcastBeat {monitor} (me, n) ;;
let nextTick me n = {sendTick me (n + period)} ;;
let beating = (onTick | ticks |) || (nextTick | ticks |) ;;

(* The monitor remembers, for every process, the time of its last beat. *)
letrec lookup who table =
  case table of nil => 0
  of h . t => case h of (w, n) => if w = who then n else lookup who t ;;

letrec update who n table =
  case table of nil => [(who, n)]
  of h . t => case h of (w, m) =>
    if w = who then (who, n) . t else h . update who n t ;;

let record me b table = case b of (who, n) => update who n table ;;
let lastSeen = record ^| beats ; Prior(self) ? {nil} | ;;

(* The current time is the largest tick seen. *)
let later me n t = if n > t then n else t ;;
let now = later ^| ticks ; Prior(self) ? {0} | ;;

let late t table who = t - lookup who table > timeout ;;

letrec suspects t table l =
  case l of nil => nil
  of h . rest => if late t table h then h . suspects t table rest else suspects t table rest ;;

let check me t table = (t, table) ;;
let status = check ^| now ; lastSeen | ;;

let onStatus me st = case st of (t, table) =>
  if late t table me then {sendSuspect monitor me} else {sendTrust me} ;;
let verdicts = onStatus | status | ;;

let firstBeat = Once(beats) ;;
let previousTable = Prior(lastSeen) ;;
let wake = Send(\l. {sendTick l period}) ;;

main (wake || beating) @ procs || verdicts @ {monitor}
