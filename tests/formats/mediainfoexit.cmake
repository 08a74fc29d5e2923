# A program that ends with a MediaInfo provider left to static destruction (the media test runs it).
add_executable(trx_mediainfoexit ${CMAKE_CURRENT_SOURCE_DIR}/helpers/mediainfoexit.cpp)
target_link_libraries(trx_mediainfoexit PRIVATE trx_formats)
set_target_properties(trx_mediainfoexit PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests/formats)
add_dependencies(test_formats trx_mediainfoexit)
target_compile_definitions(test_formats PRIVATE TRX_MEDIAINFOEXIT="${PROJECT_BINARY_DIR}/tests/formats/trx_mediainfoexit")
