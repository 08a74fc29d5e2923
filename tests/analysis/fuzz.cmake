# The tokenizer's libFuzzer target (scripts/fuzz-tokenizer builds it).
trx_add_fuzzers(TARGETS fuzz_tokenizer LIBS trx_analysis)
