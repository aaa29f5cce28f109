letrec remove = case e of i => n of t => case h of () => if k then t else remove k t ;;
let store e = case e of (k) => e . remove e k ;;
let remember = case r of () => if k then store () else n ;;
let w = remember | | ;;
