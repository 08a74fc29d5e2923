# The direct search tests walk documents of every format through the real plug-ins.
target_link_libraries(test_search PRIVATE trx_formats)
