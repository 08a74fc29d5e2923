# The module's signals are checked with QSignalSpy.
find_package(Qt5 5.15 REQUIRED COMPONENTS Test)
target_link_libraries(test_indexing PRIVATE Qt5::Test)
