# Constraint generation benchmark: 20,000 against 200,000 declarations.
add_executable(bench_gen ${CMAKE_CURRENT_LIST_DIR}/bench_gen.cpp)
target_link_libraries(bench_gen PRIVATE qx_treebuild qx_constraints)
