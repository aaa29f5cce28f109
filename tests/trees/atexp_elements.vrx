MSGS internal (``A`` Int,
  base b @ e ,send:
  s) ;;
let x = (op =, op msg, ( a ) , ( (b, c) , d ));;
