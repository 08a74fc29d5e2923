# The location trees draw the skin's compiled-in folder and drive pictures.
target_link_libraries(trx_gui PUBLIC trx_skin)
