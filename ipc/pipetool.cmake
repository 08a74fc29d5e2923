# trovarex-pipe: the search program's end of the pipes as a small program, installed
# beside the others.
add_executable(trovarex-pipe ${CMAKE_CURRENT_SOURCE_DIR}/app/pipe.cpp)
target_link_libraries(trovarex-pipe PRIVATE trx_ipc)
