specification token_ring

(* Mutual exclusion with a token circulating on a ring. A process may
   enter its critical section only while it holds the token; it keeps
   the token for a bounded number of steps when it wants to enter, and
   passes it to its successor otherwise. *)

parameter ring : Loc Bag ;;
parameter next : Loc -> Loc ;;
parameter first : Loc ;;
parameter wants : Loc -> Int -> Bool ;;
parameter budget : Int ;;

type Token = Int * Int ;;

MSGS (``token`` : Token, send passToken, base tokens)
     (``enter`` : Int, send sendEnter, base entries)
     (``leave`` : Int, send sendLeave, base exits) ;;

(* A token carries the round number and the steps left to its holder. *)
let round t = case t of (r, s) => r ;;
let steps t = case t of (r, s) => s ;;

let keep me t = wants me (round t) & steps t > 0 ;;

let onToken me t =
  if keep me t then {sendEnter me (round t)}
  else {passToken (round t + 1, budget) (next me)} ;;
let passing = onToken | tokens | ;;

let onEnter me r = {sendLeave me r} ;;
let working = onEnter | entries | ;;

let onLeave me r = {passToken (next me) (r + 1, budget)} ;;
let releasing = onLeave | exits | ;;

(* Whether a process is inside its critical section. *)
let inside me r flag = true ;;
let outside me r flag = false ;;
let critical = inside ^| entries ; Prior(self) ? {false} | ;;
let notCritical = outside ^| exits ; Prior(self) ? {true} | ;;

letrec countTrue l = case l of nil => 0 of h . t => if h then 1 + countTrue t else countTrue t ;;
let safe l = countTrue l <= 1 ;;
let check = safe [true; false; false] ;;

let firstToken = Once(tokens) ;;
let holding = tokens >>= \t. Once(entries) ;;
let inject = Send(\l. if l = first then {passToken l (0, budget)} else {}) ;;

main inject || (passing || working || releasing) @ ring
