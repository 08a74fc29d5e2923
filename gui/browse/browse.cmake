# The location trees draw the skin's compiled-in folder and drive pictures.
target_link_libraries(trx_gui PUBLIC trx_skin)

# A picture of the folder tree for the screenshots (not installed).
if(TRX_BUILD_TOOLS)
  find_package(Qt5 5.15 REQUIRED COMPONENTS Test)
  add_executable(trx-browsegallery ${CMAKE_CURRENT_SOURCE_DIR}/app/browsegallery/main.cpp)
  target_link_libraries(trx-browsegallery PRIVATE trx_gui Qt5::Test)
endif()
