# The index settings file libFuzzer target.
trx_add_fuzzers(TARGETS fuzz_indexsettings LIBS trx_indexing)
