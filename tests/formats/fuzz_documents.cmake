# The PDF and EXIF libFuzzer targets (scripts/fuzz pdf, scripts/fuzz picinfo).
trx_add_fuzzers(TARGETS fuzz_pdf fuzz_picinfo LIBS trx_formats)
