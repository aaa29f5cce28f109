# Error enumeration end to end: the quillex binary (grouped search) beside the
# plain search run in-process, on the protocol corpus and on generated
# connected programs with many overlapping errors; exits non-zero where the
# goals of the search are missed.
add_executable(bench_enumeration ${CMAKE_CURRENT_LIST_DIR}/bench_enumeration.cpp)
target_link_libraries(bench_enumeration PRIVATE qx_driver)
add_dependencies(bench_enumeration quillex)
target_compile_definitions(bench_enumeration PRIVATE QX_BINARY="$<TARGET_FILE:quillex>"
  QX_CORPUS_DIR="${CMAKE_CURRENT_LIST_DIR}/corpus")
