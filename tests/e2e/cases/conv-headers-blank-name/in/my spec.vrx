MSGS (ping : ``ping``, Int);;
let f x = x + 1;;
