# End-to-end check benchmark: the quillex binary on generated programs of
# 10,000 and 100,000 declarations and on one with 20 type errors, beside
# OCaml's type checker on the same program.
add_executable(bench_check ${CMAKE_CURRENT_LIST_DIR}/bench_check.cpp)
add_dependencies(bench_check quillex)
target_compile_definitions(bench_check PRIVATE QX_BINARY="$<TARGET_FILE:quillex>")
