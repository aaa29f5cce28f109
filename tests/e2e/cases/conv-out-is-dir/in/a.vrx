let x = 3;;
