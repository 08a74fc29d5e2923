# The libFuzzer targets of "content.xml" and the update texts.
trx_add_fuzzers(TARGETS fuzz_contentxml fuzz_update LIBS trx_gui)
