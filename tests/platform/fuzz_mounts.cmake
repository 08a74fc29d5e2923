# The mount table and network share libFuzzer target.
trx_add_fuzzers(TARGETS fuzz_mounts LIBS trx_platform)
