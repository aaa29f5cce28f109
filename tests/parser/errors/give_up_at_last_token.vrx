let x = 1 ;;
main fn