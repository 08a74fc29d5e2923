# The Lotus Notes reader and its DXL back end: one program, plus the helper that takes
# the session lock from a second process. The store is also walked into an index.
file(GLOB lotus_test_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/lotus/*.cpp)
trx_add_test(test_lotus SOURCES ${lotus_test_srcs} LIBS trx_mail trx_test_walk)
add_executable(lotus_lockprobe ${CMAKE_CURRENT_SOURCE_DIR}/lotus/probe/lockprobe.cpp)
target_link_libraries(lotus_lockprobe PRIVATE trx_mail)
set_target_properties(lotus_lockprobe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
add_dependencies(test_lotus lotus_lockprobe)
