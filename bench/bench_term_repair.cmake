# Term-file repair benchmark: 1,000, 8,000 and 80,000 objects repaired into
# a list that one error left open.
add_executable(bench_term_repair ${CMAKE_CURRENT_LIST_DIR}/bench_term_repair.cpp)
target_link_libraries(bench_term_repair PRIVATE qx_driver)
