# The Excel, PowerPoint and property-set libFuzzer target, only in a clang build
# (scripts/fuzz-ole makes one); run by hand, never by ctest.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(fuzz_office ${PROJECT_SOURCE_DIR}/tests/fuzz/fuzz_office.cpp)
  target_link_libraries(fuzz_office PRIVATE trx_formats)
  target_link_options(fuzz_office PRIVATE -fsanitize=fuzzer)
  set_target_properties(fuzz_office PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
endif()
