# LR tables of the term-file grammar (qx_lr_tables: src/parser/grammar.cmake).
qx_lr_tables(${CMAKE_SOURCE_DIR}/src/zarvo/ascii/term_grammar.y
  ${CMAKE_SOURCE_DIR}/src/zarvo/ascii/term_terminals.def
  ${CMAKE_BINARY_DIR}/generated/zarvo term_tables
  --namespace=qx::zarvo::tflr --header=zarvo/ascii/term_tables.h --start=tf_terms --valued=ID)
