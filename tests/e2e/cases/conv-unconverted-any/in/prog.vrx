let a = any(1) + 1;;
