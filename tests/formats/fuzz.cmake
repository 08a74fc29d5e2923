# The compound-file and Word libFuzzer targets (scripts/fuzz-ole builds them).
trx_add_fuzzers(TARGETS fuzz_ole fuzz_word LIBS trx_formats)
