add_executable(bench_labels ${CMAKE_CURRENT_LIST_DIR}/bench_labels.cpp)
target_link_libraries(bench_labels PRIVATE qx_syntax)

add_custom_target(run_bench_labels
  COMMAND bench_labels
  DEPENDS bench_labels
  USES_TERMINAL)
