main
  f x
