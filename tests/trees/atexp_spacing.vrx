let a = ( p , q , r ) ;;
let b = { p ; q ; r } ;;
let c = Base ( ``x``  ;  [`y` ; `z w`] ; ``  t u  v `` @ e ) ;;
let d = MSG ( ``m`` , Once ( Prior ( x ) ) ) ;;
let e = FBase ( a , b ) ;;
let f = Prior (
  x ) ;;
let g = (````, `k`, get ``a  b``, op * ) ;;
let h = Base(``s``@e) ;;
