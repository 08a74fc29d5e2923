# Generated parts of the agent: the tray pictures (drawn by our own script) compiled in
# as resources, and the translations built by lrelease into <bin>/Lang/agent.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_package(Qt5 5.15 REQUIRED COMPONENTS LinguistTools)

set(TRX_AGENT_GEN ${CMAKE_CURRENT_BINARY_DIR}/gen)
set(TRX_AGENT_PICTURES
  ${TRX_AGENT_GEN}/Resources/actual.png ${TRX_AGENT_GEN}/Resources/working.mng
  ${TRX_AGENT_GEN}/Resources/pause.mng ${TRX_AGENT_GEN}/Resources/wait_response.mng)
add_custom_command(OUTPUT ${TRX_AGENT_PICTURES}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/resources/make-tray-icons.py ${TRX_AGENT_GEN}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/resources/make-tray-icons.py
  COMMENT "Drawing the agent's tray pictures")
file(WRITE ${TRX_AGENT_GEN}/agent_resources.qrc
  "<RCC>\n  <qresource prefix=\"/\">\n"
  "    <file>Resources/actual.png</file>\n"
  "    <file>Resources/working.mng</file>\n"
  "    <file>Resources/pause.mng</file>\n"
  "    <file>Resources/wait_response.mng</file>\n"
  "  </qresource>\n</RCC>\n")
set_source_files_properties(${TRX_AGENT_GEN}/agent_resources.qrc PROPERTIES SKIP_AUTORCC ON)
qt5_add_resources(TRX_AGENT_RCC ${TRX_AGENT_GEN}/agent_resources.qrc)
set_source_files_properties(${TRX_AGENT_RCC} PROPERTIES OBJECT_DEPENDS "${TRX_AGENT_PICTURES}")
target_sources(trx_agent PRIVATE ${TRX_AGENT_RCC})

file(GLOB TRX_AGENT_TS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/translations/*.ts)
set_source_files_properties(${TRX_AGENT_TS} PROPERTIES OUTPUT_LOCATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Lang/agent)
qt5_add_translation(TRX_AGENT_QM ${TRX_AGENT_TS})
add_custom_target(trx_agent_translations DEPENDS ${TRX_AGENT_QM})
