# The message-store library over Outlook data files: loaded at run time by the Outlook
# plug-in from beside the programs.
pkg_check_modules(LIBPFF REQUIRED IMPORTED_TARGET GLOBAL libpff libbfio)
add_library(trovarexmapi MODULE
  ${CMAKE_CURRENT_SOURCE_DIR}/app/mapipff/pffentry.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/mapipff/pffstore.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/mapipff/pffstore.h)
# The program hands in its store list, so the library needs nothing above platform.
target_link_libraries(trovarexmapi PRIVATE trx_platform PkgConfig::LIBPFF Qt5::Core)
# Its own copies of the layer's code serve its own objects, whatever the program holds.
target_link_options(trovarexmapi PRIVATE -Wl,-Bsymbolic)
set_target_properties(trovarexmapi PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
