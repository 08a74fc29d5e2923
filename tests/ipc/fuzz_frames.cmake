# The pipe frame and payload libFuzzer target.
trx_add_fuzzers(TARGETS fuzz_frames LIBS trx_ipc trx_indexing)
