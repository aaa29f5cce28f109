constant c : 'a with 'a in { Int, Bool } ;;
let x = c 1 ;;
