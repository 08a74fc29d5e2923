# The Thunderbird readers' libFuzzer targets (Mork, mbox, profiles.ini and prefs.js), only
# in a clang build (scripts/fuzz makes one); run by hand, never by ctest.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  foreach(target fuzz_mork fuzz_mbox fuzz_tbprofile)
    add_executable(${target} ${PROJECT_SOURCE_DIR}/tests/fuzz/${target}.cpp)
    target_link_libraries(${target} PRIVATE trx_mail)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
  endforeach()
endif()
