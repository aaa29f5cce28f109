specification vector_clocks

(* Anti-entropy with vector clocks. Every replica keeps a vector clock,
   one counter per replica position, and a versioned value. A local write
   increments its own entry; periodically a replica sends its clock and
   value to a partner; the receiver keeps the value whose clock dominates,
   merges the two clocks entry by entry and answers with its own state when
   the two were concurrent. *)

parameter replicas : Loc Bag ;;
parameter position : Loc -> Int ;;
parameter partner : Loc -> Int -> Loc ;;
parameter width : Int ;;
parameter writesAt : Loc -> Int ;;

type VClock = Int List ;;
type Versioned = VClock * Int ;;
(* The replica state: its clock, its value, the number of rounds done. *)
type Replica = VClock * Int * Int ;;

MSGS (``write`` : Int, send localWrite, base writes)
     (``sync`` : Loc * Versioned, send push, base syncs)
     (``tick`` : Int, send setTick, base ticks) ;;

letrec zeros n : VClock = if n = 0 then nil else 0 . zeros (n - 1) ;;

letrec bump (i : Int) (c : VClock) : VClock =
  case c of nil => nil
  of h . t => if i = 0 then (h + 1) . t else h . bump (i - 1) t ;;

letrec merge (a : VClock) (b : VClock) : VClock =
  case a of nil => b
  of x . xs => case b of nil => a
  of y . ys => (if x > y then x else y) . merge xs ys ;;

(* a <= b entry by entry. *)
letrec leq (a : VClock) (b : VClock) =
  case a of nil => true
  of x . xs => case b of nil => false
  of y . ys => x <= y & leq xs ys ;;

let concurrent a b = !(leq a b) & !(leq b a) ;;

let initial me : Replica = (zeros width, 0, 0) ;;
let clockOf (r : Replica) = case r of (c, v, n) => c ;;
let valueOf (r : Replica) = case r of (c, v, n) => v ;;

type Change = Int + (Loc * Versioned) ;;
let asWrite me w = inl w ;;
let asSync me s = inr s ;;
let changes = (asWrite ^| writes |) || (asSync ^| syncs |) ;;

let step me (ch : Change) (r : Replica) : Replica =
  case r of (c, v, n) =>
    case ch of inl w => (bump position me c, w, n)
    of inr s => case s of (from, vs) =>
      case vs of (c2, v2) =>
        if leq c c2 then (c2, v2, n + 1)
        else if leq c2 c then (c, v, n + 1)
        else (merge c c2, if v > v2 then v else v2, n + 1) ;;
let replica = step ^| changes ; Prior(self) ? (\l. {initial l}) | ;;

(* Periodic push to the partner of the round. *)
let onTick me k (r : Replica) =
  {push (partner me k) (me, (clockOf r, valueOf r)); setTick me (k + 1)} ;;
let pushing = onTick | ticks ; Prior(replica) | ;;

(* Answer a concurrent state with our own, so both sides converge. *)
let onSync me s (r : Replica) =
  case s of (from, vs) =>
    case vs of (c2, v2) => if concurrent c2 (clockOf r) then {push from (me, (clockOf r, valueOf r))} else {} ;;
let answering = onSync | syncs ; Prior(replica) | ;;

let example = merge [1; 0; 2] (bump 1 (zeros 3)) ;;
let ordered = leq [0; 1] [1; 1] ;;

let firstSync = Once(syncs) ;;
let writeThenSync = writes >>= \w. Once(syncs) ;;
let boot = Send(\l. {localWrite l (writesAt l); setTick l 0}) ;;

main boot @ replicas || (pushing || answering) @ replicas
