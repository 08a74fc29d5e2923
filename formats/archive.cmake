# The archive plug-in loads the archive library at run time and marks its archive nodes
# for the walk.
target_link_libraries(trx_formats PUBLIC trx_indexing ${CMAKE_DL_LIBS})
