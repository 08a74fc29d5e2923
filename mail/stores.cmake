# The stores render HTML bodies to plain text with Qt's text document.
target_link_libraries(trx_mail PUBLIC Qt5::Gui)
