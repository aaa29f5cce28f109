# Nesting benchmark: the quillex binary on one expression nested 1,000,
# 10,000 and 100,000 deep, in four shapes.
add_executable(bench_nesting ${CMAKE_CURRENT_LIST_DIR}/bench_nesting.cpp)
add_dependencies(bench_nesting quillex)
target_compile_definitions(bench_nesting PRIVATE QX_BINARY="$<TARGET_FILE:quillex>")
