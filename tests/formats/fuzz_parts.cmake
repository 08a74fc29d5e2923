# The PE, OOXML and OpenDocument libFuzzer targets, only in a clang build
# (scripts/fuzz makes one); run by hand, never by ctest.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  foreach(target fuzz_pe fuzz_ooxml)
    add_executable(${target} ${PROJECT_SOURCE_DIR}/tests/fuzz/${target}.cpp)
    target_link_libraries(${target} PRIVATE trx_formats)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
  endforeach()
endif()
