specification s (t)
