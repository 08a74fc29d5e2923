# The location readers' libFuzzer target.
trx_add_fuzzers(TARGETS fuzz_location LIBS trx_core)
