# Parse driver benchmark: 20,000 against 200,000 declarations.
add_executable(bench_parse ${CMAKE_CURRENT_LIST_DIR}/bench_parse.cpp)
target_link_libraries(bench_parse PRIVATE qx_parser)
