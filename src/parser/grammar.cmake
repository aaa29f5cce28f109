# LR tables from grammar-only Bison files: Bison builds the LALR(1)
# automaton of a grammar (its XML report only), and the host tool lrgen
# (which reads the report with libexpat) turns it into C++ data under the
# build directory.
find_program(BISON_EXECUTABLE bison REQUIRED)
find_package(EXPAT REQUIRED)

add_executable(lrgen ${CMAKE_SOURCE_DIR}/tools/lrgen.cpp)
target_link_libraries(lrgen PRIVATE EXPAT::EXPAT)

# qx_lr_tables(GRAMMAR_Y TERMINALS_DEF OUTDIR NAME [lrgen options...]):
# generates OUTDIR/NAME_gen.cpp and names it in QX_GENERATED_<NAME>, for the
# layer whose tables they are.
function(qx_lr_tables grammar_y terminals_def outdir name)
  set(xml ${outdir}/${name}.xml)
  set(cpp ${outdir}/${name}_gen.cpp)
  file(MAKE_DIRECTORY ${outdir})
  add_custom_command(
    OUTPUT ${xml}
    COMMAND ${BISON_EXECUTABLE} --xml=${xml} --output=${outdir}/${name}.tab.c ${grammar_y}
    DEPENDS ${grammar_y}
    COMMENT "Building the LALR(1) automaton of ${name}"
    VERBATIM)
  add_custom_command(
    OUTPUT ${cpp}
    COMMAND lrgen ${ARGN} ${xml} ${grammar_y} ${terminals_def} ${cpp}
    DEPENDS lrgen ${xml} ${grammar_y} ${terminals_def}
    COMMENT "Generating the parser tables of ${name}"
    VERBATIM)
  set(QX_GENERATED_${name} ${cpp} PARENT_SCOPE)
endfunction()

# The specification grammar (the generator's defaults).
qx_lr_tables(${CMAKE_SOURCE_DIR}/src/parser/grammar.y ${CMAKE_SOURCE_DIR}/src/lexer/terminals.def
  ${CMAKE_BINARY_DIR}/generated/parser lr_tables)
