/* The grammar of Zarvo ASCII term files. Only the automaton is taken from
   Bison (its XML report); tools/lrgen turns it into the reader's tables.

   Rules appear one per line in their fixed order (Bison rule r+1 is our
   rule r), each with its captures after "@" in the notation of the
   specification grammar (src/parser/grammar.y): "N SYMBOL value" for a
   right-hand-side position whose value the rule uses, "nothing" for an
   empty rule. The reader's rule actions are in term_parser.cpp.
   Terminal numbers are fixed in term_terminals.def, nonterminal numbers by
   the %nterm list below (0..11); the generator maps by name. OPID is a
   terminal that no rule uses. */

%token EOF 0
%token LPAREN RPAREN LBRACE RBRACE COLON COMMA SEMICOLON OPID SEP ID

/* nonterminals 0..11 */
%nterm tf_terms tf_termlist tf_termseq tf_term tf_name tf_param tf_params
%nterm tf_paramsopt tf_bterm tf_bterms tf_btermsopt tf_sepopt

%expect 0
%define lr.default-reduction accepting
%start tf_terms

%%

tf_terms: tf_term ; /* 0 @ 1 tf_term value */
tf_terms: tf_term tf_terms ; /* 1 @ 1 tf_term value; 2 tf_terms value */
tf_termseq: tf_term ; /* 2 @ 1 tf_term value */
tf_termseq: tf_term SEMICOLON tf_termseq ; /* 3 @ 1 tf_term value; 3 tf_termseq value */
tf_termlist: %empty ; /* 4 @ nothing */
tf_termlist: tf_termseq ; /* 5 @ pass 1 */
tf_sepopt: %empty ; /* 6 @ nothing */
tf_sepopt: SEP ; /* 7 @ */
tf_term: LBRACE tf_name COLON tf_name tf_paramsopt RBRACE LPAREN tf_btermsopt RPAREN tf_sepopt ; /* 8 @ 2 tf_name value; 4 tf_name value; 5 tf_paramsopt value; 8 tf_btermsopt value */
tf_term: LBRACE RBRACE LPAREN tf_termlist RPAREN tf_sepopt ; /* 9 @ 4 tf_termlist value */
tf_name: ID ; /* 10 @ 1 ID value */
tf_param: tf_name COLON tf_name ; /* 11 @ 1 tf_name value; 3 tf_name value */
tf_param: COLON tf_name ; /* 12 @ 2 tf_name value */
tf_params: tf_param ; /* 13 @ 1 tf_param value */
tf_params: tf_param COMMA tf_params ; /* 14 @ 1 tf_param value; 3 tf_params value */
tf_paramsopt: %empty ; /* 15 @ nothing */
tf_paramsopt: COMMA tf_params ; /* 16 @ 2 tf_params value */
tf_bterm: tf_term ; /* 17 @ 1 tf_term value */
tf_bterms: tf_bterm ; /* 18 @ 1 tf_bterm value */
tf_bterms: tf_bterm SEMICOLON tf_bterms ; /* 19 @ 1 tf_bterm value; 3 tf_bterms value */
tf_btermsopt: %empty ; /* 20 @ nothing */
tf_btermsopt: tf_bterms ; /* 21 @ pass 1 */

%%
