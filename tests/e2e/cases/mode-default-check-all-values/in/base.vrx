constant f : Int -> Bool;;
