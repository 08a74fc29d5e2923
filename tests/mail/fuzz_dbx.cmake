# The .dbx reader's libFuzzer target, only in a clang build (scripts/fuzz-dbx makes one);
# it is run by hand, never by ctest.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(fuzz_dbx ${PROJECT_SOURCE_DIR}/tests/fuzz/fuzz_dbx.cpp)
  target_link_libraries(fuzz_dbx PRIVATE trx_mail)
  target_link_options(fuzz_dbx PRIVATE -fsanitize=fuzzer)
  set_target_properties(fuzz_dbx PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
endif()
