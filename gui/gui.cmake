# Version, pictures, translations, help pages and the program.
find_package(Qt5 5.15 REQUIRED COMPONENTS LinguistTools)

# The build number is the commit count, read when the build is configured.
execute_process(COMMAND git rev-list --count HEAD WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                OUTPUT_VARIABLE TRX_BUILD_NUMBER OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT TRX_BUILD_NUMBER MATCHES "^[0-9]+$")
  set(TRX_BUILD_NUMBER 0)
endif()
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/version.h.in ${PROJECT_BINARY_DIR}/gui/version.h @ONLY)

# Every picture is drawn by our generator at build time and compiled in.
add_executable(genguiresources ${CMAKE_CURRENT_SOURCE_DIR}/app/genguiresources.cpp)
target_link_libraries(genguiresources PRIVATE Qt5::Gui)
set_target_properties(genguiresources PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
set(TRX_GUI_RES ${CMAKE_CURRENT_BINARY_DIR}/res)
set(TRX_GUI_PICTURES splash.png index_is_actual.png search_indicator.mng indexator_working.mng indexator_pause.mng
    logo.png)
set(gui_qrc "<RCC><qresource prefix=\"/\">\n")
set(gui_pictures "")
foreach(p ${TRX_GUI_PICTURES})
  string(APPEND gui_qrc "<file>Resources/${p}</file>\n")
  list(APPEND gui_pictures ${TRX_GUI_RES}/Resources/${p})
endforeach()
string(APPEND gui_qrc "</qresource></RCC>\n")
file(GENERATE OUTPUT ${TRX_GUI_RES}/gui.qrc CONTENT "${gui_qrc}")
add_custom_command(OUTPUT ${gui_pictures}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:genguiresources> ${TRX_GUI_RES}
  DEPENDS genguiresources VERBATIM)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/qrc_gui.cpp
  COMMAND Qt5::rcc --name gui -o ${CMAKE_CURRENT_BINARY_DIR}/qrc_gui.cpp ${TRX_GUI_RES}/gui.qrc
  DEPENDS ${gui_pictures} ${TRX_GUI_RES}/gui.qrc VERBATIM)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/qrc_gui.cpp PROPERTIES SKIP_AUTOGEN ON GENERATED ON)
target_sources(trx_gui PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/qrc_gui.cpp)

# Translations: "Lang/zorvel/zorvel_<code>.qm" beside the programs.
set(TRX_GUI_QM_DIR ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Lang/zorvel)
file(GLOB gui_ts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/translations/zorvel_*.ts)
set_source_files_properties(${gui_ts} PROPERTIES OUTPUT_LOCATION ${TRX_GUI_QM_DIR})
qt5_add_translation(gui_qm ${gui_ts})
add_custom_target(trovarex_translations ALL DEPENDS ${gui_qm})

# Help pages: "help/help-<code>.html" beside the programs.
file(GLOB gui_help CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/help/*.html)
foreach(h ${gui_help})
  get_filename_component(n ${h} NAME)
  configure_file(${h} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/help/${n} COPYONLY)
endforeach()

# The program settings beside the programs: the skins the window offers.
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/config.ini ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/config/config.ini COPYONLY)

add_executable(trovarex ${CMAKE_CURRENT_SOURCE_DIR}/app/main.cpp)
target_link_libraries(trovarex PRIVATE trx_gui)
add_dependencies(trovarex trovarex_translations trx_skins)
