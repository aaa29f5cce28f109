constant c : 'a with 'a in { Int, Bool } ;;
constant d : 'a with 'a in { Unit, Loc } ;;
let x = if true then c else d ;;
