# Library objects of 2,000 against 20,000 definitions.
add_executable(bench_libobj ${CMAKE_CURRENT_LIST_DIR}/bench_libobj.cpp)
target_link_libraries(bench_libobj PRIVATE qx_translate)
