# Two builds of the test message-store library (one without MAPIAdminProfiles) and the
# data-file library, next to the test programs.
foreach(variant fakemapi fakemapi_noadmin)
  add_library(trx_${variant} MODULE ${CMAKE_CURRENT_SOURCE_DIR}/fakemapi/fakemapi.cpp)
  target_link_libraries(trx_${variant} PRIVATE trx_platform Qt5::Core)
  target_link_options(trx_${variant} PRIVATE -Wl,-Bsymbolic)
  set_target_properties(trx_${variant} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
endforeach()
target_compile_definitions(trx_fakemapi_noadmin PRIVATE FAKEMAPI_NO_ADMIN)
add_dependencies(test_mail trx_fakemapi trx_fakemapi_noadmin trovarexmapi)
