# The tokenizer's scanner is generated from kxhe_lexer.re by re2c (UTF-32 code units,
# which is what CLucene's TCHAR holds here). Nested ifs (-s) instead of switches over the
# wide code-unit range make it scan about half as fast again.
find_program(RE2C_EXECUTABLE re2c REQUIRED)
set(TRX_LEXER_OUT ${CMAKE_CURRENT_BINARY_DIR}/kxhe_lexer.cpp)
add_custom_command(
  OUTPUT ${TRX_LEXER_OUT}
  COMMAND ${RE2C_EXECUTABLE} -u -s -W --no-generation-date --no-version
          -I ${CMAKE_CURRENT_SOURCE_DIR} -o ${TRX_LEXER_OUT} ${CMAKE_CURRENT_SOURCE_DIR}/kxhe_lexer.re
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/kxhe_lexer.re ${CMAKE_CURRENT_SOURCE_DIR}/letterclass.re
  COMMENT "Generating the tokenizer's scanner"
  VERBATIM)
target_sources(trx_analysis PRIVATE ${TRX_LEXER_OUT})
