# Evaluator benchmark: countdowns of 100,000 and 1,000,000 steps, and
# programs nested 2,000 and 20,000 deep.
add_executable(bench_eval ${CMAKE_CURRENT_LIST_DIR}/bench_eval.cpp)
target_link_libraries(bench_eval PRIVATE qx_zarvo_eval)

add_custom_target(run_bench_eval
  COMMAND bench_eval
  DEPENDS bench_eval
  USES_TERMINAL)
