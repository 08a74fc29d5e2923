find_package(Qt5 5.15 REQUIRED COMPONENTS Test)
target_link_libraries(test_gui PRIVATE Qt5::Test)

# The window looks for its translations beside the running program: the test program
# gets the built ones, and a copy under a region name to show how codes are read.
set(test_qm_dir ${PROJECT_BINARY_DIR}/tests/Lang/zorvel)
add_custom_command(TARGET test_gui POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${test_qm_dir}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_BINARY_DIR}/bin/Lang/zorvel/zorvel_en.qm ${PROJECT_BINARY_DIR}/bin/Lang/zorvel/zorvel_ru.qm ${test_qm_dir}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_BINARY_DIR}/bin/Lang/zorvel/zorvel_ru.qm ${test_qm_dir}/zorvel_pt_BR.qm)
# The window tests that start the real agent find it beside the search program.
add_dependencies(test_gui trovarex_translations trovarex trovarexagent trx_skins trovarex-bench)

# The stand-in agent for the start-up test, from the ipc tests.
if(TARGET fakeagent)
  add_dependencies(test_gui fakeagent)
  target_compile_definitions(test_gui PRIVATE TRX_FAKEAGENT="$<TARGET_FILE:fakeagent>")
endif()

# A running search needs an index to search.
target_link_libraries(test_gui PRIVATE trx_test_walk)
