# The ID3 and version-resource libFuzzer target, only in a clang build (scripts/fuzz-media
# makes one); it is run by hand, never by ctest.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(fuzz_media ${PROJECT_SOURCE_DIR}/tests/fuzz/fuzz_media.cpp)
  target_link_libraries(fuzz_media PRIVATE trx_formats)
  target_link_options(fuzz_media PRIVATE -fsanitize=fuzzer)
  set_target_properties(fuzz_media PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
endif()
