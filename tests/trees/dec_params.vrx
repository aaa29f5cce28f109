parameter P : Type ;;
parameter x : Int ;;
parameter 'a Q : Type ;;
parameter R, eqr : R -> R -> Bool ;;
parameter ('a, 'b, 'c) S, eqs : Bool ;;
type Alias = Int * Bool * Unit ;;
type 'a Wrap = 'a List List ;;
