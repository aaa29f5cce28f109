let f x = case x of inl y => y of inl z => z of inr w => 1 ;;
