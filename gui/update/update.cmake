# The online update: downloads through Qt's network access, checks Ed25519 signatures.
find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto)
find_package(Qt5 5.15 REQUIRED COMPONENTS Network)
target_link_libraries(trx_gui PUBLIC OpenSSL::Crypto Qt5::Network)
