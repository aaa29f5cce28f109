main(x)
