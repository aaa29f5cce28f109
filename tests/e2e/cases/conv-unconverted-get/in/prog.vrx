MSGS (ping : ``ping`` , Int) ;;
let g = get ``ping`` ;;
