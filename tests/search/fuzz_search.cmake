# The query parser and file-mask libFuzzer targets.
trx_add_fuzzers(TARGETS fuzz_query fuzz_filemask LIBS trx_search)
