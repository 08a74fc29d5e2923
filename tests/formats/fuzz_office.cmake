# The Excel, PowerPoint and property-set libFuzzer target (scripts/fuzz-ole builds it).
trx_add_fuzzers(TARGETS fuzz_office LIBS trx_formats)
