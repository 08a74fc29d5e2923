# The default filters ("DefFilters.ini") libFuzzer target.
trx_add_fuzzers(TARGETS fuzz_deffilters LIBS trx_vfs)
