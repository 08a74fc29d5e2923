# trx_test_walk: indexes a folder through the walk into a temporary index and finds the
# documents of a word, for the tests of every folder (tests/indexing/support/walkindex.h).
add_library(trx_test_walk STATIC ${CMAKE_CURRENT_SOURCE_DIR}/support/walkindex.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/walkindex.h)
target_link_libraries(trx_test_walk PUBLIC trx_indexing)
target_link_libraries(test_indexing PRIVATE trx_test_walk)
