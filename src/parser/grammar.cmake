# LR tables of the specification grammar: Bison builds the LALR(1)
# automaton of src/parser/grammar.y (its XML report only), and the host tool
# lrgen turns it into C++ data under the build directory.
find_program(BISON_EXECUTABLE bison REQUIRED)

add_executable(lrgen ${CMAKE_SOURCE_DIR}/tools/lrgen.cpp)

set(QX_GRAMMAR_Y ${CMAKE_SOURCE_DIR}/src/parser/grammar.y)
set(QX_GRAMMAR_XML ${CMAKE_BINARY_DIR}/generated/parser/grammar.xml)
set(QX_LR_TABLES_CPP ${CMAKE_BINARY_DIR}/generated/parser/lr_tables_gen.cpp)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated/parser)

add_custom_command(
  OUTPUT ${QX_GRAMMAR_XML}
  COMMAND ${BISON_EXECUTABLE} --xml=${QX_GRAMMAR_XML}
          --output=${CMAKE_BINARY_DIR}/generated/parser/grammar.tab.c ${QX_GRAMMAR_Y}
  DEPENDS ${QX_GRAMMAR_Y}
  COMMENT "Building the LALR(1) automaton of the grammar"
  VERBATIM)

add_custom_command(
  OUTPUT ${QX_LR_TABLES_CPP}
  COMMAND lrgen ${QX_GRAMMAR_XML} ${QX_GRAMMAR_Y} ${CMAKE_SOURCE_DIR}/src/lexer/terminals.def ${QX_LR_TABLES_CPP}
  DEPENDS lrgen ${QX_GRAMMAR_XML} ${QX_GRAMMAR_Y} ${CMAKE_SOURCE_DIR}/src/lexer/terminals.def
  COMMENT "Generating the parser tables"
  VERBATIM)

list(APPEND QX_GENERATED_SOURCES ${QX_LR_TABLES_CPP})
