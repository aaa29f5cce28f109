let x = (op + , ~ 1, ( ), [a ; b], {c}, Prior ( y ), FBase(a,b), Base(``A B``;[`c`;`d`] @ e), MSG(``m``, z), get [`q`], any(f x), Once(1), Send(2), OnLoc(3), Base( @ l), Base([ ] @ l), ("s", 1.5));;
