# Bytes-to-tree benchmark: 20,000 against 200,000 declarations, peak memory.
add_executable(bench_road ${CMAKE_CURRENT_LIST_DIR}/bench_road.cpp)
target_link_libraries(bench_road PRIVATE quillex_core)
