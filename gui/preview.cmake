# The preview prints through QPrinter.
find_package(Qt5 5.15 REQUIRED COMPONENTS PrintSupport)
target_link_libraries(trx_gui PUBLIC Qt5::PrintSupport)
