import a = base;;
constant f : 'a -> 'a with ('a, 'b ,'c) in {x : Int, (Int, Bool)};;
