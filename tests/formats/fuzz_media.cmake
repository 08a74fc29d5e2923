# The ID3 and version-resource libFuzzer target (scripts/fuzz-media builds it).
trx_add_fuzzers(TARGETS fuzz_media LIBS trx_formats)
