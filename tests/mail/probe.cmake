# A small program the date tests start with different time zones.
add_executable(maildate_probe ${CMAKE_CURRENT_SOURCE_DIR}/probe/maildate_probe.cpp)
target_link_libraries(maildate_probe PRIVATE trx_mail)
set_target_properties(maildate_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
add_dependencies(test_mail maildate_probe)
