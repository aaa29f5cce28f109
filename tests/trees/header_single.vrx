specification s
