# libFuzzer target of the data-file library's property decoding (scripts/fuzz builds it).
trx_add_fuzzers(TARGETS fuzz_pffentry LIBS trx_platform PkgConfig::LIBPFF)
if(TARGET fuzz_pffentry)
  target_sources(fuzz_pffentry PRIVATE ${PROJECT_SOURCE_DIR}/platform/app/mapipff/pffstore.cpp)
endif()
