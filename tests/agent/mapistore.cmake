# The message-store library the agent's end-to-end tests name in "OUTLOOK/mapi_library".
add_library(trx_brokenstore MODULE ${CMAKE_CURRENT_SOURCE_DIR}/mapistore/brokenstore.cpp)
target_link_libraries(trx_brokenstore PRIVATE trx_platform Qt5::Core)
target_link_options(trx_brokenstore PRIVATE -Wl,-Bsymbolic)
set_target_properties(trx_brokenstore PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
add_dependencies(test_agent trx_brokenstore)
