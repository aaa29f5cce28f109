let infix 5 plus x y = x + y + 1;;
parameter p : Int;;
let (a, b) = (p, 2);;
let g z = z plus b;;
MSGS (ping : ``ping``, Int);;
