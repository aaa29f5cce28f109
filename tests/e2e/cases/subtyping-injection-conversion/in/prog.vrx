let it = inl (\x. x) ;;
let twice f x = f (f x) ;;
let five = twice (\y. y + 1) 3 ;;
