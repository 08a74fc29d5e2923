# Small programs the crash, named-mutex and priority tests run as separate processes.
# They sit in their own folder, so the crash handler finds the stand-in `faultmail`
# beside the program exactly as the real programs find theirs.
set(TRX_CRASHKIT_DIR ${PROJECT_BINARY_DIR}/tests/crashkit)

function(trx_crashkit_program target output)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE trx_core)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${output} RUNTIME_OUTPUT_DIRECTORY ${TRX_CRASHKIT_DIR})
  add_dependencies(test_core ${target})
endfunction()

# The crashing program under the agent's name (starts the sender) and under another
# name (writes the crash files but starts no sender).
trx_crashkit_program(crashkit_agent trovarexagent ${CMAKE_CURRENT_SOURCE_DIR}/helpers/crashkit.cpp)
trx_crashkit_program(crashkit_other crashdemo ${CMAKE_CURRENT_SOURCE_DIR}/helpers/crashkit.cpp)
trx_crashkit_program(crashkit_mutex mutexkit ${CMAKE_CURRENT_SOURCE_DIR}/helpers/mutexkit.cpp)

# The stand-in sender records its arguments; it needs nothing of ours.
add_executable(crashkit_faultmail ${CMAKE_CURRENT_SOURCE_DIR}/helpers/fakefaultmail.cpp)
set_target_properties(crashkit_faultmail PROPERTIES OUTPUT_NAME faultmail RUNTIME_OUTPUT_DIRECTORY ${TRX_CRASHKIT_DIR})
add_dependencies(test_core crashkit_faultmail)

target_compile_definitions(test_core PRIVATE TRX_CRASHKIT_DIR="${TRX_CRASHKIT_DIR}")
