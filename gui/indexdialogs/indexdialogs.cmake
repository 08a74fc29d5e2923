# Pictures of the index dialogs for the screenshot scenes (not installed).
if(TRX_BUILD_TOOLS)
  find_package(Qt5 5.15 REQUIRED COMPONENTS Test)
  add_executable(trx-indexdialogshot ${CMAKE_CURRENT_SOURCE_DIR}/app/indexdialogs/main.cpp)
  target_link_libraries(trx-indexdialogshot PRIVATE trx_gui Qt5::Test)
  add_dependencies(trx-indexdialogshot trovarex_translations)
endif()
