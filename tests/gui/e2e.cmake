# The whole product end to end under its own Xvfb: scripts/e2e drives the real programs
# over a private home folder. Skipped (77) where Xvfb or xdotool is missing. It has its
# own display, home, runtime folder and agent (found by its home), but it drives the
# window with short pauses that a machine loaded by the other tests does not keep, so it
# runs alone in its build (scripts/run-tests runs it last, beside the other build's).
add_test(NAME e2e COMMAND ${PROJECT_SOURCE_DIR}/scripts/e2e ${PROJECT_BINARY_DIR}/bin)
set_tests_properties(e2e PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600 RUN_SERIAL TRUE)
