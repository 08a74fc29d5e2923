# The whole product end to end under its own Xvfb: scripts/e2e drives the real programs
# over a private home folder. Skipped (77) where Xvfb or xdotool is missing. It has its
# own display, home, runtime folder and agent (found by its home), so it runs beside the
# other tests; it counts as two, for its X server and its two programs.
add_test(NAME e2e COMMAND ${PROJECT_SOURCE_DIR}/scripts/e2e ${PROJECT_BINARY_DIR}/bin)
set_tests_properties(e2e PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600 PROCESSORS 2)
