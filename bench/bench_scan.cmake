add_executable(bench_scan ${CMAKE_CURRENT_LIST_DIR}/bench_scan.cpp)
target_link_libraries(bench_scan PRIVATE qx_lexer)

add_custom_target(run_bench_scan
  COMMAND bench_scan ${CMAKE_BINARY_DIR}/bench_scan_input.vrx
  DEPENDS bench_scan
  USES_TERMINAL)
