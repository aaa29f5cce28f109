main x ; (* between *) ;
