# The Thunderbird readers' libFuzzer targets (Mork, mbox, profiles.ini and prefs.js).
trx_add_fuzzers(TARGETS fuzz_mork fuzz_mbox fuzz_tbprofile LIBS trx_mail)
