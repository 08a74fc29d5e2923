# The index dialogs' tests reach the dialogs' form objects, which the gui library's uic
# makes; the test's own uic pass leaves them alone.
target_include_directories(test_gui PRIVATE ${PROJECT_BINARY_DIR}/gui/trx_gui_autogen/include)
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/indexdialogs/test_indexdialogs.cpp PROPERTIES SKIP_AUTOUIC ON)

# End to end with the real agent: its own program, so the agent's run stays apart
# from the dialog tests.
trx_add_test(test_indexing_e2e GUI SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_indexing_e2e.cpp
             LIBS trx_gui trx_test_walk Qt5::Test)
add_dependencies(test_indexing_e2e trovarexagent trovarex_translations trx_skins)
