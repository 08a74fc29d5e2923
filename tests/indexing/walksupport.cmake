# trx_test_walk: indexes a folder through the walk into a temporary index and finds the
# documents of a word, and makes working indexes, for the tests of every folder
# (tests/indexing/support/walkindex.h, workingindex.h).
add_library(trx_test_walk STATIC ${CMAKE_CURRENT_SOURCE_DIR}/support/walkindex.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/walkindex.h ${CMAKE_CURRENT_SOURCE_DIR}/support/workingindex.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/workingindex.h)
target_link_libraries(trx_test_walk PUBLIC trx_indexing)
target_link_libraries(test_indexing PRIVATE trx_test_walk)
