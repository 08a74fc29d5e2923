# The data cloud's screenshot program: the cloud of a real search, one word pointed at.
if(TRX_BUILD_TOOLS)
  add_executable(trx-cloudshot ${CMAKE_CURRENT_SOURCE_DIR}/app/cloudshot.cpp)
  target_link_libraries(trx-cloudshot PRIVATE trx_gui trx_formats)
  add_dependencies(trx-cloudshot trovarex_translations)
endif()
