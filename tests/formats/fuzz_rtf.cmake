# The RTF reader's libFuzzer target, only in a clang build (scripts/fuzz-rtf makes one);
# it is run by hand, never by ctest.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(fuzz_rtf ${PROJECT_SOURCE_DIR}/tests/fuzz/fuzz_rtf.cpp)
  target_link_libraries(fuzz_rtf PRIVATE trx_formats)
  target_link_options(fuzz_rtf PRIVATE -fsanitize=fuzzer)
  set_target_properties(fuzz_rtf PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
endif()
