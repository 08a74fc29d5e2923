# The MIME parser's libFuzzer target (scripts/fuzz-mime builds it).
trx_add_fuzzers(TARGETS fuzz_mime LIBS trx_mail)
