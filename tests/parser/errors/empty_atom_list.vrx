let y = get ``a``;;
let x = MSG(``  `` , y);;
