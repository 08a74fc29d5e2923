# The skins and the compiled-in pictures are drawn by a small Qt tool of ours at build
# time: the skins land beside the programs (bin/skins/<name>/), the pictures are
# compiled into this library (initSkinPictures() registers them).
add_executable(trx-skingen ${CMAKE_CURRENT_SOURCE_DIR}/app/skingen/main.cpp
                           ${CMAKE_CURRENT_SOURCE_DIR}/app/skingen/glyphs.cpp
                           ${CMAKE_CURRENT_SOURCE_DIR}/app/skingen/glyphs.h)
target_link_libraries(trx-skingen PRIVATE Qt5::Gui)
set_target_properties(trx-skingen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tools)

set(TRX_SKINS_DIR ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/skins)
set(trx_skin_gen ${CMAKE_CURRENT_BINARY_DIR}/generated)
add_custom_command(
  OUTPUT ${trx_skin_gen}/skins.stamp ${trx_skin_gen}/qrc_trx_pictures.cpp
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:trx-skingen> ${TRX_SKINS_DIR} ${trx_skin_gen}
  COMMAND Qt5::rcc --name trx_pictures -o ${trx_skin_gen}/qrc_trx_pictures.cpp
          ${trx_skin_gen}/trx_pictures.qrc
  COMMAND ${CMAKE_COMMAND} -E touch ${trx_skin_gen}/skins.stamp
  DEPENDS trx-skingen
  COMMENT "Drawing the skins and the compiled-in pictures"
  VERBATIM)
set_source_files_properties(${trx_skin_gen}/qrc_trx_pictures.cpp PROPERTIES GENERATED TRUE
                            SKIP_AUTOGEN TRUE)
target_sources(trx_skin PRIVATE ${trx_skin_gen}/qrc_trx_pictures.cpp)
add_custom_target(trx_skins ALL DEPENDS ${trx_skin_gen}/skins.stamp)

# A window of every skinned widget in every state, for looking at a skin.
if(TRX_BUILD_TOOLS)
  add_executable(trx-skingallery ${CMAKE_CURRENT_SOURCE_DIR}/app/gallery/main.cpp)
  target_link_libraries(trx-skingallery PRIVATE trx_skin)
  add_dependencies(trx-skingallery trx_skins)
endif()
