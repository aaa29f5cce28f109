MSGS (ping : ``ping`` , Int) ;;
let a = any(1) + 1;;
let c = case inl 1 of inl a => a of inr b => b + 1;;
let e = 1 == 2;;
let g = get ``ping`` ;;
let r = 1.5;;
let s = "abc";;
