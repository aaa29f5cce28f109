# Term-file reader benchmark: term files of 5 MB against 50 MB.
add_executable(bench_terms ${CMAKE_CURRENT_LIST_DIR}/bench_terms.cpp)
target_link_libraries(bench_terms PRIVATE qx_zarvo_ascii)

add_custom_target(run_bench_terms
  COMMAND bench_terms ${CMAKE_BINARY_DIR}
  DEPENDS bench_terms
  USES_TERMINAL)
