specification s;;
