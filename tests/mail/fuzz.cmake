# The MIME parser's libFuzzer target, only in a clang build (scripts/fuzz-mime makes one);
# it is run by hand, never by ctest.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(fuzz_mime ${PROJECT_SOURCE_DIR}/tests/fuzz/fuzz_mime.cpp)
  target_link_libraries(fuzz_mime PRIVATE trx_mail)
  target_link_options(fuzz_mime PRIVATE -fsanitize=fuzzer)
  set_target_properties(fuzz_mime PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
endif()
