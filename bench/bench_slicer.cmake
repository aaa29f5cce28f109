# Error records and reports of one error spread over 20,000 and 200,000
# declarations: slice, regions, console report and slice-file text.
add_executable(bench_slicer ${CMAKE_CURRENT_LIST_DIR}/bench_slicer.cpp)
target_link_libraries(bench_slicer PRIVATE qx_treebuild qx_slicer)
