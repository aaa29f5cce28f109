specification s ;;
main 1
