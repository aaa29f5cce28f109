specification gossip

(* Push gossip of a rumour with a hop counter. A process that hears the
   rumour for the first time passes it to two peers chosen by its
   position in the round; a copy whose hop count is used up is dropped.
   Every process also keeps the largest version of the rumour it has
   heard. *)

parameter procs : Loc Bag ;;
parameter peer : Loc -> Int -> Loc ;;
parameter origin : Loc ;;
parameter fanout : Int ;;
parameter maxHops : Int ;;

type Rumour = Int * Int ;;

MSGS (``rumour`` : Rumour, send push, base rumours)
     (``digest`` : Int List, send sendDigest, base digests) ;;

let version r = case r of (v, h) => v ;;
let hops r = case r of (v, h) => h ;;

letrec targets me k =
  if k = 0 then {} else if k = 1 then {peer me 1} else {peer me k; peer me (k - 1)} ;;

let spread me r = {push (peer me 1) (version r, hops r + 1); push (peer me 2) (version r, hops r + 1)} ;;

let newer r best = version r > best ;;

let onRumour me r best =
  if newer r best & hops r < maxHops then spread me r else {} ;;

let keepBest me r best = if newer r best then version r else best ;;
let best = keepBest ^| rumours ; Prior(self) ? {0} | ;;

let gossiping = onRumour | rumours ; Prior(best) | ;;

(* Digests: every process tells a peer which versions it knows. *)
letrec insert v l = case l of nil => [v]
  of h . t => if v = h then l else if v < h then v . l else h . insert v t ;;

let learn me r known = insert (version r) known ;;
let known = learn ^| rumours ; Prior(self) ? {nil} | ;;

let onKnown me l = {sendDigest (peer me fanout) l} ;;
let digesting = onKnown | known | ;;

letrec merge a b = case a of nil => b of h . t => merge t (insert h b) ;;
let combine me d known = merge d known ;;
let merged = combine ^| digests ; Prior(known) | ;;

let firstRumour = Once(rumours) ;;
let heardAny = rumours >>= \r. Once(digests) ;;
let seed = Send(\l. if l = origin then {push (peer l 1) (1, 0)} else {}) ;;

main seed || (gossiping || digesting) @ procs
