main x
)