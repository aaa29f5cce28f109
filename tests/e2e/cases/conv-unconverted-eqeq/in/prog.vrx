let e = 1 == 2;;
