# The data-file reader of the message-store library, tested on its own.
trx_add_test(test_pffstore
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/pff/test_pffstore.cpp
          ${PROJECT_SOURCE_DIR}/platform/app/mapipff/pffstore.cpp
  LIBS trx_platform PkgConfig::LIBPFF)
