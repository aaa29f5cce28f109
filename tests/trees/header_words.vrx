specification * ( + )
