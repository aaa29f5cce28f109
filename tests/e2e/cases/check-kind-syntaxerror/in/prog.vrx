parameter p : Int ;; parameter p : Int ;;
