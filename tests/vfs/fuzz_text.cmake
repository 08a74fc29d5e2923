# The text detection and XML filter libFuzzer target.
trx_add_fuzzers(TARGETS fuzz_text LIBS trx_vfs)
