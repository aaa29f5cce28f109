specification s (t);;
