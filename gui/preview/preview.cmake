# The preview prints through QPrinter.
find_package(Qt5 5.15 REQUIRED COMPONENTS PrintSupport)
target_link_libraries(trx_gui PUBLIC Qt5::PrintSupport)

# The screenshot scene's program: one document's preview saved as a picture.
if(TRX_BUILD_TOOLS)
  add_executable(trx-previewshot ${CMAKE_CURRENT_SOURCE_DIR}/app/previewshot.cpp)
  target_link_libraries(trx-previewshot PRIVATE trx_gui trx_formats)
  add_dependencies(trx-previewshot trovarex_translations)
endif()
