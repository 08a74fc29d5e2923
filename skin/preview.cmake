# The preview's text view marks hits through the search engine's highlighter.
target_link_libraries(trx_skin PUBLIC trx_search)
