let a = f | x ; y |;;
let b = msg ^| (g) ; Prior ( self ) |;;
let c = f @| Prior(self)?  i |;;
let d = h|x;|;;
let e = f | | & (k @| |);;
