add_executable(bench_printers ${CMAKE_CURRENT_LIST_DIR}/bench_printers.cpp)
target_link_libraries(bench_printers PRIVATE qx_solver)

add_custom_target(run_bench_printers
  COMMAND bench_printers
  DEPENDS bench_printers
  USES_TERMINAL)
