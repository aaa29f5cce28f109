let x = 1 ;
