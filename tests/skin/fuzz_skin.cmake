# The skin files libFuzzer target.
trx_add_fuzzers(TARGETS fuzz_skin LIBS trx_skin)
