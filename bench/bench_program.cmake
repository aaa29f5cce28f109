# Program translation benchmark: toZarvoProgram on 2,000 against 20,000
# definitions, the whole conversion by the binary, and 200,000 declarations.
add_executable(bench_program ${CMAKE_CURRENT_LIST_DIR}/bench_program.cpp)
target_link_libraries(bench_program PRIVATE qx_treebuild qx_translate)
add_dependencies(bench_program quillex)
target_compile_definitions(bench_program PRIVATE QX_BINARY="$<TARGET_FILE:quillex>")
