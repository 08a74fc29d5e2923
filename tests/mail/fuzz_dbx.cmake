# The .dbx reader's libFuzzer target (scripts/fuzz-dbx builds it).
trx_add_fuzzers(TARGETS fuzz_dbx LIBS trx_mail)
