# libFuzzer targets of HTML mail bodies, the Windows Mail files and the Notes DXL back end
# with its formula evaluator (scripts/fuzz builds them).
trx_add_fuzzers(TARGETS fuzz_htmltext fuzz_wmstore fuzz_dxl fuzz_formula LIBS trx_mail)
