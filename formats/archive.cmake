# The archive plug-in loads the archive library at run time.
target_link_libraries(trx_formats PUBLIC ${CMAKE_DL_LIBS})
