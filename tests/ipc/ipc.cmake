# Signals are checked with QSignalSpy.
find_package(Qt5 5.15 REQUIRED COMPONENTS Test)
target_link_libraries(test_ipc PRIVATE Qt5::Test)

# The other end of the pipes, run as a real second process.
add_executable(ipcpeer ${CMAKE_CURRENT_SOURCE_DIR}/helpers/ipcpeer.cpp)
target_link_libraries(ipcpeer PRIVATE trx_ipc)
set_target_properties(ipcpeer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests/ipckit)
add_dependencies(test_ipc ipcpeer)

# A stand-in agent under the real program name, in a folder named like a build folder,
# so the start routine's working-folder rule shows.
set(TRX_AGENTKIT_DIR ${PROJECT_BINARY_DIR}/tests/agentkit/Release)
add_executable(fakeagent ${CMAKE_CURRENT_SOURCE_DIR}/helpers/fakeagent.cpp)
target_link_libraries(fakeagent PRIVATE trx_core)
set_target_properties(fakeagent PROPERTIES OUTPUT_NAME trovarexagent RUNTIME_OUTPUT_DIRECTORY ${TRX_AGENTKIT_DIR})
add_dependencies(test_ipc fakeagent)

target_compile_definitions(test_ipc PRIVATE TRX_IPCPEER="${PROJECT_BINARY_DIR}/tests/ipckit/ipcpeer"
                                            TRX_AGENTKIT_DIR="${TRX_AGENTKIT_DIR}")
