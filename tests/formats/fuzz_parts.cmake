# The PE and OOXML libFuzzer targets.
trx_add_fuzzers(TARGETS fuzz_pe fuzz_ooxml LIBS trx_formats)
