# Library-mode benchmark: libraries of 10,000 against 100,000 objects.
add_executable(bench_library ${CMAKE_CURRENT_LIST_DIR}/bench_library.cpp)
target_link_libraries(bench_library PRIVATE qx_driver)

add_custom_target(run_bench_library
  COMMAND bench_library ${CMAKE_BINARY_DIR}
  DEPENDS bench_library
  USES_TERMINAL)
