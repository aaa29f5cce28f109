specification raft_election

(* Leader election and log replication in the manner of Raft, without
   membership changes. A server is a follower, a candidate or a leader in
   a numbered term. A follower that hears nothing from a leader before its
   election timer fires becomes a candidate of the next term and asks the
   others for their votes; a server grants at most one vote per term, and
   only to a candidate whose log is at least as up to date as its own; a
   candidate with a majority becomes leader and sends heartbeats, which
   carry the entries that the followers still miss. *)

parameter servers : Loc Bag ;;
parameter others : Loc -> Loc Bag ;;
parameter quorum : Int ;;
parameter electionTimeout : Loc -> Int ;;
parameter heartbeatPeriod : Int ;;

type Term = Int ;;
type Index = Int ;;
type Entry = Term * Int ;;
type Log = Entry List ;;

(* The role: inl () a follower, inr (inl ()) a candidate, inr (inr ()) a leader. *)
type Role = Unit + (Unit + Unit) ;;

(* Term, role, vote given in this term (if any), votes received, log. *)
type Server = Term * Role * (Loc + Unit) * Int * Log ;;

type VoteRequest = Loc * Term * Index * Term ;;
type VoteReply = Term * Bool ;;
type Append = Loc * Term * Log ;;
type AppendReply = Loc * Term * Bool ;;

MSGS (``timer`` : Term, send setTimer, base timers)
     (``requestVote`` : VoteRequest, broadcast askVotes, base voteRequests)
     (``vote`` : VoteReply, send sendVote, base votes)
     (``append`` : Append, broadcast sendAppend, base appends)
     (``appendReply`` : AppendReply, send replyAppend, base appendReplies) ;;

let follower : Role = inl () ;;
let candidate : Role = inr (inl ()) ;;
let leader : Role = inr (inr ()) ;;

let isLeader (r : Role) = case r of inl u => false of inr x => case x of inl c => false of inr l => true ;;
let isCandidate (r : Role) = case r of inl u => false of inr x => isl x ;;

(* Logs. *)
letrec length (l : Log) = case l of nil => 0 of h . t => 1 + length t ;;
let lastTerm (l : Log) = case l of nil => 0 of h . t => (case h of (term, v) => term) ;;
letrec drop n (l : Log) = if n = 0 then l else case l of nil => nil of h . t => drop (n - 1) t ;;

(* A log is at least as up to date as another: a later last term, or the
   same last term and at least the same length. Logs are kept newest
   entry first. *)
let upToDate (t1 : Term) (n1 : Index) (t2 : Term) (n2 : Index) = t1 > t2 or (t1 = t2 & n1 >= n2) ;;

let start : Server = (0, follower, inr (), 0, nil) ;;

let termOf (s : Server) = case s of (t, r, v, n, l) => t ;;
let roleOf (s : Server) = case s of (t, r, v, n, l) => r ;;
let logOf (s : Server) = case s of (t, r, v, n, l) => l ;;
let votesOf (s : Server) = case s of (t, r, v, n, l) => n ;;

(* Moving to a later term resets the role and the vote. *)
let adopt (t : Term) (s : Server) : Server =
  case s of (t0, r, v, n, l) => if t > t0 then (t, follower, inr (), 0, l) else s ;;

(* The events a server reacts to, tagged by kind. *)
type Event = Term + (VoteRequest + (VoteReply + Append)) ;;

let onTimer me t = inl t ;;
let onRequest me q = inr (inl q) ;;
let onVote me v = inr (inr (inl v)) ;;
let onAppend me a = inr (inr (inr a)) ;;

let events = (onTimer ^| timers |) || (onRequest ^| voteRequests |) || (onVote ^| votes |) || (onAppend ^| appends |) ;;

let grant me (q : VoteRequest) (s : Server) =
  case q of (who, t, n, lt) =>
    case adopt t s of (t0, r, v, k, l) =>
      t = t0 & !(isl v) & upToDate lt n (lastTerm l) (length l) ;;

let step me (e : Event) (s : Server) : Server =
  case e of inl t =>
    (if t = termOf s & !(isLeader (roleOf s))
     then (case s of (t0, r, v, n, l) => (t0 + 1, candidate, inl me, 1, l))
     else s)
  of inr x => case x of inl q =>
    (case q of (who, t, n, lt) =>
       if grant me q s then (case adopt t s of (t0, r, v, k, l) => (t0, r, inl who, k, l)) else adopt t s)
  of inr y => case y of inl v =>
    (case v of (t, yes) =>
       if t = termOf s & yes & isCandidate (roleOf s)
       then (case s of (t0, r, w, n, l) => (t0, if n + 1 >= quorum then leader else r, w, n + 1, l))
       else adopt t s)
  of inr a =>
    (case a of (from, t, entries) =>
       case adopt t s of (t0, r, v, n, l) => if t = t0 then (t0, follower, v, n, entries) else (t0, r, v, n, l)) ;;

let state = step ^| events ; Prior(self) ? {start} | ;;

(* What a server sends after each event. *)
let outbox me (e : Event) (s : Server) =
  case e of inl t =>
    (if termOf s > t
     then askVotes (others me) (me, termOf s, length (logOf s), lastTerm (logOf s))
     else {setTimer me (termOf s)})
  of inr x => case x of inl q =>
    (case q of (who, t, n, lt) => {sendVote who (termOf s, grant me q s)})
  of inr y => case y of inl v =>
    (if isLeader (roleOf s) then sendAppend (others me) (me, termOf s, logOf s) else {})
  of inr a =>
    (case a of (from, t, entries) => {replyAppend from (me, termOf s, t = termOf s)}) ;;

let sending = outbox | events ; Prior(state) | ;;

(* Heartbeats: the leader repeats its log on every reply it gets. *)
let onReply me r s = case r of (from, t, ok) =>
  if isLeader (roleOf s) & !ok then sendAppend {from} (me, termOf s, logOf s) else {} ;;
let heartbeats = onReply | appendReplies ; Prior(state) | ;;

let firstLeaderTerm = Once(votes) ;;
let lastState = Prior(state) ;;
let catchUp = appends >>= \a. Once(appendReplies) ;;
let boot = Send(\l. {setTimer l 0}) ;;
let tail = drop 1 [(1, 5); (1, 6)] ;;

main boot @ servers || (sending || heartbeats) @ servers
