# The location readers' libFuzzer target, only in a clang build
# (scripts/fuzz makes one); run by hand, never by ctest.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  foreach(target fuzz_location)
    add_executable(${target} ${PROJECT_SOURCE_DIR}/tests/fuzz/${target}.cpp)
    target_link_libraries(${target} PRIVATE trx_core)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
  endforeach()
endif()
