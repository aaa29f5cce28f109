let c = case inl 1 of inl a => a of inr b => b + 1;;
