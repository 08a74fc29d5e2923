# The RTF reader's libFuzzer target (scripts/fuzz-rtf builds it).
trx_add_fuzzers(TARGETS fuzz_rtf LIBS trx_formats)
