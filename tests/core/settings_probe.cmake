# A second process for the settings round trip: reads an INI file written by the
# tests and prints what it finds.
add_executable(trx_settings_probe ${CMAKE_CURRENT_SOURCE_DIR}/helpers/settings_probe.cpp)
target_link_libraries(trx_settings_probe PRIVATE trx_core)
set_target_properties(trx_settings_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
add_dependencies(test_core trx_settings_probe)
