add_executable(faultmail app/main.cpp)
target_link_libraries(faultmail PRIVATE trx_faultmail)
# The settings file sits beside the program.
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/faultmail.ini ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/faultmail.ini COPYONLY)
