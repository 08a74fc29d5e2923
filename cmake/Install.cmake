# Installation: cmake --install BUILD --prefix P (or make install PREFIX=P).
# The programs find each other and their data beside the program file (/proc/self/exe),
# so programs, libraries and data go together into P/lib/trovarex as they lie in the
# build's bin/; P/bin holds links to the programs a user starts. The user's indexes and
# settings stay in the user's data folder, never below P.
set(TRX_INSTALL_DIR lib/trovarex)
set(TRX_USER_PROGRAMS trovarex trovarexagent trovarex-pipe)

install(TARGETS trovarex trovarexagent faultmail trovarex-pipe RUNTIME DESTINATION ${TRX_INSTALL_DIR})
install(TARGETS trovarexmapi wendrin LIBRARY DESTINATION ${TRX_INSTALL_DIR})
# Skins, translations, help pages, program settings and word forms; the word forms are
# missing where the build found no dictionaries.
foreach(dir skins Lang help config)
  install(DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${dir} DESTINATION ${TRX_INSTALL_DIR})
endforeach()
install(DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/morphology DESTINATION ${TRX_INSTALL_DIR} OPTIONAL)
install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/faultmail.ini DESTINATION ${TRX_INSTALL_DIR})

# Relative links, so the tree can be staged (DESTDIR) and moved as a whole.
install(CODE "
  set(bindir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
  file(MAKE_DIRECTORY \"\${bindir}\")
  foreach(program ${TRX_USER_PROGRAMS})
    message(STATUS \"Installing: \${bindir}/\${program}\")
    file(REMOVE \"\${bindir}/\${program}\")
    file(CREATE_LINK ../${TRX_INSTALL_DIR}/\${program} \"\${bindir}/\${program}\" SYMBOLIC)
  endforeach()
")

# The desktop entry of the search program and its icon in the hicolor theme, drawn by
# the program's picture generator.
set(TRX_ICONS_DIR ${PROJECT_BINARY_DIR}/icons)
add_custom_command(OUTPUT ${TRX_ICONS_DIR}/hicolor/48x48/apps/trovarex.png
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:genguiresources> --app-icons ${TRX_ICONS_DIR}
  DEPENDS genguiresources VERBATIM)
add_custom_target(trx_app_icons ALL DEPENDS ${TRX_ICONS_DIR}/hicolor/48x48/apps/trovarex.png)
install(DIRECTORY ${TRX_ICONS_DIR}/hicolor DESTINATION share/icons)
# Its command names the program by the prefix installed into, which need not be on PATH.
install(CODE "
  set(TRX_EXEC \"\${CMAKE_INSTALL_PREFIX}/bin/trovarex\")
  set(entry \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications/trovarex.desktop\")
  message(STATUS \"Installing: \${entry}\")
  configure_file(\"${PROJECT_SOURCE_DIR}/cmake/trovarex.desktop.in\" \"\${entry}\" @ONLY)
")

if(TRX_BUILD_TESTS)
  # Installs this build into a temporary prefix and starts the installed programs.
  add_test(NAME e2e_install COMMAND ${PROJECT_SOURCE_DIR}/scripts/e2e-install ${PROJECT_BINARY_DIR})
  set_tests_properties(e2e_install PROPERTIES TIMEOUT 300)
endif()
