constant c : Int;;
constant d : Int;;
