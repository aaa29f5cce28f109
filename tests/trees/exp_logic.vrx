let a = x & y or z & w;;
let b = p or q : Bool;;
let c = if c then  a else b & d;;
let d = m >>= n >> p >> k;;
