# Bytes-to-tree benchmark: whole processes on 20,000 and 200,000 declarations,
# beside OCaml's parser on the same program.
add_executable(bench_road ${CMAKE_CURRENT_LIST_DIR}/bench_road.cpp)
target_link_libraries(bench_road PRIVATE qx_treebuild)
