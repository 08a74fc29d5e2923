# The office-package tests read their zip fixtures through zlib.
find_package(ZLIB REQUIRED)
target_link_libraries(test_formats PRIVATE ZLIB::ZLIB)
