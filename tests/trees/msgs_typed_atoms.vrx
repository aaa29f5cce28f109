MSGS (ping : ``P Q`` , Int)
  output (pong @ loc : [`a`;`b`], Bool)
  input (``R`` : Int, base x, send : y, broadcast z, msg = , base : b @ l)
  internal ([`s`] Unit)
  (``T`` : Int) ;;
