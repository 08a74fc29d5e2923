# The stall probe of the end-to-end run: how long the search program's window takes to
# answer an X event. A test tool beside the programs, never installed.
find_package(X11 REQUIRED)
add_executable(trx-stallprobe ${CMAKE_CURRENT_SOURCE_DIR}/stallprobe.c)
target_link_libraries(trx-stallprobe PRIVATE X11::X11)
