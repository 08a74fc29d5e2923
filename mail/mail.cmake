# The mail nodes tell the walk which nodes are mail items and attachments.
target_link_libraries(trx_mail PUBLIC trx_indexing)
