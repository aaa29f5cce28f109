# Simplifier benchmark: 20,000 against 200,000 declarations.
add_executable(bench_simplify ${CMAKE_CURRENT_LIST_DIR}/bench_simplify.cpp)
target_link_libraries(bench_simplify PRIVATE qx_treebuild qx_simplify)
