# A program that ends while its journal still has work queued (the journal test runs it).
add_executable(trx_journalexit ${CMAKE_CURRENT_SOURCE_DIR}/helpers/journalexit.cpp)
target_link_libraries(trx_journalexit PRIVATE trx_indexing)
set_target_properties(trx_journalexit PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests/indexing)
add_dependencies(test_indexing trx_journalexit)
target_compile_definitions(test_indexing PRIVATE TRX_JOURNALEXIT="${PROJECT_BINARY_DIR}/tests/indexing/trx_journalexit")
