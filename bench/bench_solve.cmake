# Solver benchmark: one run over typable programs of 1,000, 10,000 and
# 100,000 declarations, and one filtered run of each.
add_executable(bench_solve ${CMAKE_CURRENT_LIST_DIR}/bench_solve.cpp)
target_link_libraries(bench_solve PRIVATE qx_treebuild qx_solver)
