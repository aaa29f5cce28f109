MSGS (m : ``m``, 'a) ;;
let e = op = ;;
