let s = "abc";;
