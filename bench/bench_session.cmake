# Session benchmark: one line answered over generated specification files of
# 1,000 and 10,000 declarations, and a line holding a list of 10,000 elements.
add_executable(bench_session ${CMAKE_CURRENT_LIST_DIR}/bench_session.cpp)
add_dependencies(bench_session quillex)
target_compile_definitions(bench_session PRIVATE QX_BINARY="$<TARGET_FILE:quillex>")
