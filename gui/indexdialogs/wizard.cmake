# The index wizard's page pictures, drawn by our generator at build time and compiled
# in as ":/Resources/index_wizard_step_0N.bmp"; and the screenshot scene's program.
add_executable(genwizardpictures ${CMAKE_CURRENT_SOURCE_DIR}/app/genwizardpictures.cpp)
target_link_libraries(genwizardpictures PRIVATE Qt5::Gui)
set_target_properties(genwizardpictures PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
set(TRX_WIZARD_RES ${CMAKE_CURRENT_BINARY_DIR}/wizardres)
set(wizard_qrc "<RCC><qresource prefix=\"/\">\n")
set(wizard_pictures "")
foreach(n 0 1 2 3)
  string(APPEND wizard_qrc "<file>Resources/index_wizard_step_0${n}.bmp</file>\n")
  list(APPEND wizard_pictures ${TRX_WIZARD_RES}/Resources/index_wizard_step_0${n}.bmp)
endforeach()
string(APPEND wizard_qrc "</qresource></RCC>\n")
file(GENERATE OUTPUT ${TRX_WIZARD_RES}/wizard.qrc CONTENT "${wizard_qrc}")
add_custom_command(OUTPUT ${wizard_pictures}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:genwizardpictures> ${TRX_WIZARD_RES}
  DEPENDS genwizardpictures VERBATIM)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/qrc_wizard.cpp
  COMMAND Qt5::rcc --name wizard -o ${CMAKE_CURRENT_BINARY_DIR}/qrc_wizard.cpp ${TRX_WIZARD_RES}/wizard.qrc
  DEPENDS ${wizard_pictures} ${TRX_WIZARD_RES}/wizard.qrc VERBATIM)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/qrc_wizard.cpp PROPERTIES SKIP_AUTOGEN ON GENERATED ON)
target_sources(trx_gui PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/qrc_wizard.cpp)

if(TRX_BUILD_TOOLS)
  add_executable(trx-wizardshot ${CMAKE_CURRENT_SOURCE_DIR}/app/wizardshot.cpp)
  target_link_libraries(trx-wizardshot PRIVATE trx_gui trx_formats)
  add_dependencies(trx-wizardshot trovarex_translations)
endif()

# A form added to a build that exists already: the autogen step only knows the sources
# of its last run, so the new form's ui_*.h would never be made. When the list of forms
# changes, its stamp goes and the step runs again.
file(GLOB_RECURSE trx_gui_forms CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
string(JOIN "\n" trx_gui_forms_text ${trx_gui_forms})
set(trx_gui_forms_list ${CMAKE_CURRENT_BINARY_DIR}/trx_gui_forms.txt)
set(trx_gui_forms_old "")
if(EXISTS ${trx_gui_forms_list})
  file(READ ${trx_gui_forms_list} trx_gui_forms_old)
endif()
if(NOT trx_gui_forms_old STREQUAL trx_gui_forms_text)
  file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/trx_gui_autogen/timestamp)
  file(WRITE ${trx_gui_forms_list} "${trx_gui_forms_text}")
endif()
