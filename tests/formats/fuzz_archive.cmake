# The archive libFuzzer target (office packages through their real ZIP layer, archive
# entry paths and volume names).
trx_add_fuzzers(TARGETS fuzz_archive LIBS trx_formats)
