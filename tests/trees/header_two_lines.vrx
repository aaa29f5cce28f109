specification
  msg
