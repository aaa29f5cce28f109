specification chandy_lamport

(* Chandy-Lamport distributed snapshot. The initiator records its local
   state and sends a marker on every outgoing channel. A process that
   receives its first marker records its state and relays the marker; after
   recording, it logs every application message that arrives on a channel
   until the marker of that channel arrives. Each process reports its
   recorded state and the logged channel messages to the collector. *)

parameter procs : Loc Bag ;;
parameter initiator : Loc ;;
parameter collector : Loc ;;
parameter outgoing : Loc -> Loc Bag ;;
parameter localState : Loc -> Int ;;
parameter channels : Int ;;

type Snap = Int ;;
type Transfer = Loc * Int ;;
(* Recorded yet, the recorded state, markers still expected, messages logged. *)
type Recorder = Bool * Int * Int * Transfer List ;;
type Report = Loc * Snap * Int * Transfer List ;;

MSGS (``app`` : Transfer, send sendApp, base apps)
     (``marker`` : Loc * Snap, broadcast bcastMarker, base markers)
     (``report`` : Report, send sendReport, base reports) ;;

let idle : Recorder = (false, 0, 0, nil) ;;

let recorded (r : Recorder) = case r of (b, s, n, l) => b ;;
let pending (r : Recorder) = case r of (b, s, n, l) => n ;;
let logged (r : Recorder) = case r of (b, s, n, l) => l ;;

(* On a marker: the first one records the state, every one closes a channel. *)
let onMarkerState me mk (r : Recorder) : Recorder =
  case r of (b, s, n, l) =>
    if b then (b, s, n - 1, l) else (true, localState me, channels - 1, l) ;;

(* On an application message: log it while channels are still open. *)
let onAppState me (t : Transfer) (r : Recorder) : Recorder =
  case r of (b, s, n, l) => if b & n > 0 then (b, s, n, t . l) else r ;;

let asMarker me m = inl m ;;
let asApp me t = inr t ;;
let arrivals = (asMarker ^| markers |) || (asApp ^| apps |) ;;

let step me ev r = case ev of inl m => onMarkerState me m r of inr t => onAppState me t r ;;
let recorder = step ^| arrivals ; Prior(self) ? {idle} | ;;

(* Relay the marker once, when the state is first recorded. *)
let relay me mk (r : Recorder) =
  case mk of (from, snap) =>
    if recorded r then {} else bcastMarker (outgoing me) (me, snap) ;;
let relaying = relay | markers ; Prior(recorder) | ;;

(* Report once every channel is closed. *)
let finish me (r : Recorder) =
  case r of (b, s, n, l) =>
    if b & n = 0 then {sendReport collector (me, s, n, l)} else {} ;;
let reporting = finish | recorder | ;;

(* The collector sums the balances of the recorded states and channels. *)
letrec sumTransfers (l : Transfer List) =
  case l of nil => 0 of h . t => (case h of (w, a) => a) + sumTransfers t ;;
let collect me (rp : Report) total =
  case rp of (who, s, n, l) => total + s + sumTransfers l ;;
let totals = collect ^| reports ; Prior(self) ? {0} | ;;

let firstMarker = Once(markers) ;;
let lastTotal = Prior(totals) ;;
let afterMarker = markers >>= \m. Once(apps) ;;
let check = sumTransfers [(initiator, 3); (collector, 4)] ;;

let start = Send(\l. if l = initiator then bcastMarker outgoing l (l, 1) else {}) ;;

main start || (relaying || reporting) @ procs
