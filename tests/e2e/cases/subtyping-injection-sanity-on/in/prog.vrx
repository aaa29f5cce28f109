let it = inl (\x. x) ;;
