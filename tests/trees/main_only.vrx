main x
