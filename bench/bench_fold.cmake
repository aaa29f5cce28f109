# The error enumeration's bookkeeping between far-apart errors, replayed on
# the errors of corpus files (bench/corpus/fold), without solves.
add_executable(bench_fold ${CMAKE_CURRENT_LIST_DIR}/bench_fold.cpp)
target_link_libraries(bench_fold PRIVATE qx_slicer)
target_compile_definitions(bench_fold PRIVATE QX_CORPUS_DIR="${CMAKE_CURRENT_LIST_DIR}/corpus")

add_custom_target(run_bench_fold
  COMMAND bench_fold
  DEPENDS bench_fold
  USES_TERMINAL)
