# A picture of the result page over a real index, for the screenshots (not installed).
if(TRX_BUILD_TOOLS)
  add_executable(trx-resultshot ${CMAKE_CURRENT_SOURCE_DIR}/app/resultshot.cpp)
  target_link_libraries(trx-resultshot PRIVATE trx_gui trx_formats)
  add_dependencies(trx-resultshot trovarex_translations trx_skins)
endif()
