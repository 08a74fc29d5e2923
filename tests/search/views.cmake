# Result models and views need a QApplication: their own GUI test program.
find_package(Qt5 5.15 REQUIRED COMPONENTS Test)
file(GLOB view_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/views/*.cpp)
trx_add_test(test_search_views GUI SOURCES ${view_srcs} LIBS trx_search Qt5::Test)
