parameter loc : Loc ;;
MSGS (ping : ``ping`` , Int) ;;
let k = Base(``pong`` @ {loc}) ;;
