parameter z : Type ;;
parameter l : Type ;;
parameter locs : Type ;;
MSGS (``a`` : z * l, send s, msg m, broadcast b) ;;
MSGS (``c`` : locs, broadcast c) ;;
MSGS (``out`` : Loc * Msg, base eo) ;;
main eo ;;
