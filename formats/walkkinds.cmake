# Media nodes tell the walk that they read only what they need of a stream.
target_link_libraries(trx_formats PUBLIC trx_indexing)
