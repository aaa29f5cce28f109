# Syntax-error repair benchmark: 100 against 1,000 repaired errors; one error
# near the end of a long file; 300 errors over stacks of depth 1,000 and 10,000.
add_executable(bench_repair ${CMAKE_CURRENT_LIST_DIR}/bench_repair.cpp)
target_link_libraries(bench_repair PRIVATE qx_parser)
