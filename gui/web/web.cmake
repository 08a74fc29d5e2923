# The web page's browser: Qt WebEngine when it is installed; without it the page only
# names the addresses it would show.
find_package(Qt5 5.15 QUIET COMPONENTS WebEngineWidgets)
find_package(Qt5 5.15 REQUIRED COMPONENTS PrintSupport)
if(Qt5WebEngineWidgets_FOUND)
  target_link_libraries(trx_gui PUBLIC Qt5::WebEngineWidgets Qt5::PrintSupport)
  target_compile_definitions(trx_gui PRIVATE TRX_HAVE_WEBENGINE)
else()
  message(STATUS "Qt WebEngine not found: the web page shows no pages")
endif()

# A picture of the web page with its web bar for the screenshots (not installed).
if(TRX_BUILD_TOOLS)
  find_package(Qt5 5.15 REQUIRED COMPONENTS Test)
  add_executable(trx-webgallery ${CMAKE_CURRENT_SOURCE_DIR}/app/webgallery/main.cpp)
  target_link_libraries(trx-webgallery PRIVATE trx_gui Qt5::Test)
  add_dependencies(trx-webgallery trx_skins)
endif()
