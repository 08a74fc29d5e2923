# The tokenizer's libFuzzer target, only in a clang build (scripts/fuzz-tokenizer makes
# one); it is run by hand, never by ctest.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(fuzz_tokenizer ${PROJECT_SOURCE_DIR}/tests/fuzz/fuzz_tokenizer.cpp)
  target_link_libraries(fuzz_tokenizer PRIVATE trx_analysis)
  target_link_options(fuzz_tokenizer PRIVATE -fsanitize=fuzzer)
  set_target_properties(fuzz_tokenizer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
endif()
