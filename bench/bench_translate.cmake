# Translation benchmark: 2,000 against 20,000 definitions.
add_executable(bench_translate ${CMAKE_CURRENT_LIST_DIR}/bench_translate.cpp)
target_link_libraries(bench_translate PRIVATE qx_treebuild qx_translate)
