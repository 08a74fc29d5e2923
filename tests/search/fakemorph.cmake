# The stand-in morphology plug-in the tests copy into a program folder.
add_library(fake_wendrin MODULE ${CMAKE_CURRENT_SOURCE_DIR}/plugin/fakemorph.cpp)
set_target_properties(fake_wendrin PROPERTIES OUTPUT_NAME wendrin
  LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests/fakemorph)
target_link_libraries(fake_wendrin PRIVATE Qt5::Core)
add_dependencies(test_search fake_wendrin)
target_compile_definitions(test_search PRIVATE TRX_FAKE_MORPH="$<TARGET_FILE:fake_wendrin>")
find_package(Qt5 5.15 REQUIRED COMPONENTS Test)
target_link_libraries(test_search PRIVATE Qt5::Test)
