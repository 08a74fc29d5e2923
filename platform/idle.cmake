# Idle detection reads the X11 screen-saver extension.
pkg_check_modules(XSS REQUIRED IMPORTED_TARGET x11 xscrnsaver)
target_link_libraries(trx_platform PUBLIC PkgConfig::XSS)
