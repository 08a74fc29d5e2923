# The main window's screenshot program: the status bar, the File menu over a share alias
# and the mail page's data cloud (not installed).
if(TRX_BUILD_TOOLS)
  add_executable(trx-homeshot ${CMAKE_CURRENT_SOURCE_DIR}/app/homeshot.cpp)
  target_link_libraries(trx-homeshot PRIVATE trx_gui trx_formats)
  add_dependencies(trx-homeshot trovarex_translations trx_skins)
endif()
