# Syntax-error repair benchmark: 100 against 1,000 repaired errors.
add_executable(bench_repair ${CMAKE_CURRENT_LIST_DIR}/bench_repair.cpp)
target_link_libraries(bench_repair PRIVATE quillex_core)
