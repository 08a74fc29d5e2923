# The application object is the program's QApplication, so its tests make it in their
# own main; every case runs in its own process under ctest, each with a fresh one.
add_executable(test_agent_app
  ${CMAKE_CURRENT_SOURCE_DIR}/app/app_main.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/leakcheck.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/test_application.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/test_dialogs.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/test_progress.cpp
  ${PROJECT_SOURCE_DIR}/tests/common/isolate.cpp
  ${PROJECT_SOURCE_DIR}/tests/common/testutil.cpp)
target_link_libraries(test_agent_app PRIVATE trx_agent GTest::gtest Qt5::Test)
target_compile_definitions(test_agent_app PRIVATE TRX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                                  TRX_BINARY_DIR="${PROJECT_BINARY_DIR}")
set_target_properties(test_agent_app PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
add_dependencies(test_agent_app trovarexagent trx_agent_translations)
gtest_discover_tests(test_agent_app
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/tests
  PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TRX_FIXTURES=${PROJECT_SOURCE_DIR}/tests/fixtures;TRX_BIN=${PROJECT_BINARY_DIR}/bin"
  DISCOVERY_TIMEOUT 60)
