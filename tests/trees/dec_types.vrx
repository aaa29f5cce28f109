constant a : Int -> Bool -> Unit ;;
constant b : Int + Bool + Unit ;;
constant c : Int -> Bool + Unit ;;
constant d : Int + Bool -> Unit ;;
constant e : Int * Bool -> Unit ;;
constant f : (Int * Bool) * Unit ;;
constant g : (n : Int List) -> (msg : Msg) ;;
constant h :
  Int
  -> Bool ;;
