/* The grammar of specification files. Only the automaton is taken from
   Bison (its XML report); tools/lrgen turns it into the parser's tables.

   Rules appear one per line in their fixed order: Bison numbers its start
   rule 0, so Bison rule r+1 is our rule r. Each rule carries its captures
   in a comment after "@":
     - "N SYMBOL what..." per right-hand-side position N (1-based), where
       "what" is any of value, left, right, always in that order;
     - the shared cells it refers to, by name (currentFileName,
       fixityScopes, infixErrorCell);
     - "nothing" for an empty rule (one shared constant value);
     - "pass N" when the rule's value is the value of its position N.
   Terminal and nonterminal numbers are fixed elsewhere (terminals.def and
   the %nterm list below, in order 0..71); the generator maps by name. */

%token EOF 0
%token BIND MBIND LBRACE RBRACE LLIST RLIST COMMA LPAREN RPAREN TYPEARROW
%token DARROW TYPE TYPEOF CLASSOPT CLASSOPTC STAR PLUS SQMINUS PIPE ATPIPE
%token LIFTPIPE EQUALOP BAND BOR LET LETREC IN FN IF THEN ELSE WILD COLON
%token SEMICOLON OVERLOAD DOT BACKSLASH PRIOR BASE CBASE FBASE ONCE SENDOC
%token ONLOC AT APPEND CONS PARAM IMPORT CONSMSG SEND BROADCAST ANY SELF CASE
%token MSG MSGS INTERNAL OUTPUT INPUT OF INFIX INFIXR WITH WHERE QUOTIENT GET
%token OP STRUCT SPEC MAIN ID NUM TYPEVAR INT WORD REAL ATOM ATOMS STRING
%token CHAR FILE

/* nonterminals 0..71 */
%nterm prec file spec scon exp andorexp atexp comphead infexp conty tycon
%nterm typeseq otypeseq typevarseq ty prodty atty vid ident opvid eqop tvar
%nterm tyvar bind dec atpat bpat param pat lampat infpat atoms atomswild
%nterm tatom mrule match typeseqset arg targ args largs casepat atomsl
%nterm atomelt atomeltsopt vids specopt decs tatoms mrules params expitems
%nterm patitems compkind direction atomseq prodtys unusednt typeseqitems
%nterm typevaritems explist explist1 exptuple patlist patlist1 pattuple
%nterm otypeseqs argitems targitems atomsseq atomelts compargs

%right DARROW DOT IN EQUALOP
%right BIND
%right MBIND
%right ELSE
%right BOR
%right BAND
%left COLON
%right TYPEARROW
%left PLUS

/* The end of a case's arm list against a further "of": shift. */
%expect 1
%define lr.default-reduction accepting
%start file

%%

file: specopt decs ; /* 0 @ 1 specopt value; 2 decs value; currentFileName */
specopt: %empty ; /* 1 @ nothing */
specopt: spec ; /* 2 @ pass 1 */
spec: SPEC vid SEMICOLON SEMICOLON ; /* 3 @ 1 SPEC left right; 2 vid value left right; 3 SEMICOLON left */
spec: SPEC vid ; /* 4 @ 1 SPEC left right; 2 vid value left */
spec: SPEC vid LPAREN vid RPAREN SEMICOLON SEMICOLON ; /* 5 @ 1 SPEC left right; 2 vid value left right; 3 LPAREN left right; 4 vid value left right; 5 RPAREN left */
spec: SPEC vid LPAREN vid RPAREN ; /* 6 @ 1 SPEC left right; 2 vid value left right; 3 LPAREN left right; 4 vid value left right; 5 RPAREN left */
decs: %empty ; /* 7 @ nothing */
decs: MAIN exp SEMICOLON SEMICOLON ; /* 8 @ 1 MAIN left right; 2 exp value left */
decs: MAIN exp ; /* 9 @ 1 MAIN left right; 2 exp value left */
decs: dec SEMICOLON SEMICOLON decs ; /* 10 @ 1 dec value; 4 decs value */
atomseq: ATOM ; /* 11 @ 1 ATOM value left right */
atomseq: ATOM SEMICOLON atomseq ; /* 12 @ 1 ATOM value left right; 2 SEMICOLON left right; 3 atomseq value */
atoms: ATOMS ; /* 13 @ 1 ATOMS value left right */
atoms: LLIST atomseq RLIST ; /* 14 @ 1 LLIST left right; 2 atomseq value; 3 RLIST left right */
atomsseq: atoms ; /* 15 @ 1 atoms value */
atomsseq: atoms SEMICOLON atomsseq ; /* 16 @ 1 atoms value; 2 SEMICOLON left right; 3 atomsseq value */
atomsl: %empty ; /* 17 @ nothing */
atomsl: atomsseq ; /* 18 @ 1 atomsseq value */
atomsl: LLIST RLIST ; /* 19 @ 1 LLIST left right; 2 RLIST left right */
atomswild: atoms ; /* 20 @ 1 atoms value */
atomswild: WILD ; /* 21 @ 1 WILD left right */
direction: %empty ; /* 22 @ nothing */
direction: INTERNAL ; /* 23 @ 1 INTERNAL left right */
direction: OUTPUT ; /* 24 @ 1 OUTPUT left right */
direction: INPUT ; /* 25 @ 1 INPUT left right */
tatom: direction LPAREN vid COLON atoms COMMA ty RPAREN ; /* 26 @ 1 direction value; 2 LPAREN left right; 3 vid value left right; 4 COLON left right; 5 atoms value; 6 COMMA right; 7 ty value left right; 8 RPAREN left right */
tatom: direction LPAREN vid AT exp COLON atoms COMMA ty RPAREN ; /* 27 @ 1 direction value; 2 LPAREN left right; 3 vid value left right; 4 AT left right; 5 exp value left right; 6 COLON left right; 7 atoms value; 8 COMMA right; 9 ty value left right; 10 RPAREN left right */
tatom: direction LPAREN atoms COLON ty atomeltsopt RPAREN ; /* 28 @ 1 direction value; 2 LPAREN left right; 3 atoms value; 4 COLON left right; 5 ty value left; 6 atomeltsopt value right; 7 RPAREN left right */
tatom: direction LPAREN atoms ty atomeltsopt RPAREN ; /* 29 @ 1 direction value; 2 LPAREN left right; 3 atoms value right; 4 ty value left; 5 atomeltsopt value right; 6 RPAREN left right */
atomelt: BASE COLON vid ; /* 30 @ 1 BASE left right; 2 COLON left right; 3 vid value left */
atomelt: BASE vid ; /* 31 @ 1 BASE left right; 2 vid value left */
atomelt: BASE COLON vid AT exp ; /* 32 @ 1 BASE left right; 2 COLON left right; 3 vid value left right; 4 AT left right; 5 exp value left */
atomelt: BASE vid AT exp ; /* 33 @ 1 BASE left right; 2 vid value left right; 3 AT left right; 4 exp value left */
atomelt: SEND COLON vid ; /* 34 @ 1 SEND left right; 2 COLON left right; 3 vid value left */
atomelt: SEND vid ; /* 35 @ 1 SEND left right; 2 vid value left */
atomelt: BROADCAST COLON vid ; /* 36 @ 1 BROADCAST left right; 2 COLON left right; 3 vid value left */
atomelt: BROADCAST vid ; /* 37 @ 1 BROADCAST left right; 2 vid value left */
atomelt: CONSMSG COLON vid ; /* 38 @ 1 CONSMSG left right; 2 COLON left right; 3 vid value left */
atomelt: CONSMSG vid ; /* 39 @ 1 CONSMSG left right; 2 vid value left */
atomelts: atomelt ; /* 40 @ 1 atomelt value */
atomelts: atomelt COMMA atomelts ; /* 41 @ 1 atomelt value; 2 COMMA left right; 3 atomelts value */
atomeltsopt: %empty ; /* 42 @ nothing */
atomeltsopt: COMMA atomelts ; /* 43 @ 1 COMMA left right; 2 atomelts value */
tatoms: %empty ; /* 44 @ nothing */
tatoms: tatom tatoms ; /* 45 @ 1 tatom value; 2 tatoms value */
arg: targ ; /* 46 @ 1 targ value */
arg: vid largs COLON ty ; /* 47 @ 1 vid value; 2 largs value; 3 COLON left right; 4 ty value left */
targ: vid COLON ty ; /* 48 @ 1 vid value right; 2 COLON left right; 3 ty value left */
targ: OP COLON ty ; /* 49 @ 1 OP left right; 2 COLON left right; 3 ty value left */
argitems: arg ; /* 50 @ 1 arg value */
argitems: arg SEMICOLON argitems ; /* 51 @ 1 arg value; 2 SEMICOLON left right; 3 argitems value */
targitems: targ ; /* 52 @ 1 targ value */
targitems: targ SEMICOLON targitems ; /* 53 @ 1 targ value; 2 SEMICOLON left right; 3 targitems value */
args: LPAREN RPAREN ; /* 54 @ 1 LPAREN left right; 2 RPAREN left right */
args: LPAREN argitems RPAREN ; /* 55 @ 1 LPAREN left right; 2 argitems value; 3 RPAREN left right */
largs: LLIST RLIST ; /* 56 @ 1 LLIST left right; 2 RLIST left right */
largs: LLIST targitems RLIST ; /* 57 @ 1 LLIST left right; 2 targitems value; 3 RLIST left right */
prec: INT ; /* 58 @ 1 INT value */
prec: NUM ; /* 59 @ 1 NUM value */
prec: %empty ; /* 60 @ nothing */
dec: LET bind ; /* 61 @ 1 LET left right; 2 bind value */
dec: LETREC bind ; /* 62 @ 1 LETREC left right; 2 bind value */
dec: CONS vid COLON ty ; /* 63 @ 1 CONS left right; 2 vid value left right; 3 COLON left right; 4 ty value left right */
dec: CONS vid args COLON ty ; /* 64 @ 1 CONS left right; 2 vid value left; 3 args value; 4 COLON left right; 5 ty value left */
dec: CONS vid args COLON ty WITH typevarseq IN typeseqset ; /* 65 @ 1 CONS left right; 2 vid value left; 3 args value; 4 COLON left right; 5 ty value left right; 6 WITH left right; 7 typevarseq value; 8 IN left right; 9 typeseqset value */
dec: CONS vid COLON ty WITH typevarseq IN typeseqset ; /* 66 @ 1 CONS left right; 2 vid value left; 3 COLON left right; 4 ty value left right; 5 WITH left right; 6 typevarseq value; 7 IN left right; 8 typeseqset value */
dec: CONS typevarseq tycon COLON ty ; /* 67 @ 1 CONS left right; 2 typevarseq value; 3 tycon value; 4 COLON left right; 5 ty value left */
dec: CONS tycon COMMA vid COLON ty ; /* 68 @ 1 CONS left right; 2 tycon value left; 3 COMMA left right; 4 vid value; 5 COLON left right; 6 ty value left */
dec: CONS typevarseq tycon COMMA vid COLON ty ; /* 69 @ 1 CONS left right; 2 typevarseq value; 3 tycon value; 4 COMMA left right; 5 vid value; 6 COLON left right; 7 ty value left */
dec: PARAM vid COLON ty ; /* 70 @ 1 PARAM left right; 2 vid value left right; 3 COLON left right; 4 ty value left right */
dec: PARAM typevarseq tycon COLON ty ; /* 71 @ 1 PARAM left right; 2 typevarseq value; 3 tycon value; 4 COLON left right; 5 ty value left */
dec: PARAM tycon COMMA vid COLON ty ; /* 72 @ 1 PARAM left right; 2 tycon value left; 3 COMMA left right; 4 vid value; 5 COLON left right; 6 ty value left */
dec: PARAM typevarseq tycon COMMA vid COLON ty ; /* 73 @ 1 PARAM left right; 2 typevarseq value; 3 tycon value; 4 COMMA left right; 5 vid value; 6 COLON left right; 7 ty value left */
dec: TYPE tycon EQUALOP ty ; /* 74 @ 1 TYPE left right; 2 tycon value left; 3 EQUALOP left right; 4 ty value left */
dec: TYPE typevarseq tycon EQUALOP ty ; /* 75 @ 1 TYPE left right; 2 typevarseq value; 3 tycon value; 4 EQUALOP left right; 5 ty value left */
dec: MSGS tatoms ; /* 76 @ 1 MSGS left right; 2 tatoms value */
dec: TYPEOF LPAREN vid RPAREN ; /* 77 @ 1 TYPEOF left right; 2 LPAREN left right; 3 vid value left right; 4 RPAREN left right */
dec: INFIX prec vid ; /* 78 @ 1 INFIX left right; 2 prec value; 3 vid value left; fixityScopes */
dec: INFIXR prec vid ; /* 79 @ 1 INFIXR left right; 2 prec value; 3 vid value left; fixityScopes */
dec: IMPORT vids ; /* 80 @ 1 IMPORT left right; 2 vids value */
params: param ; /* 81 @ 1 param value */
params: param params ; /* 82 @ 1 param value; 2 params value */
bind: vid params EQUALOP exp ; /* 83 @ 1 vid value; 2 params value; 3 EQUALOP left right; 4 exp value left */
bind: vid params COLON ty EQUALOP exp ; /* 84 @ 1 vid value; 2 params value; 3 COLON right; 4 ty value left right; 5 EQUALOP left right; 6 exp value left */
bind: bpat EQUALOP exp ; /* 85 @ 1 bpat value right; 2 EQUALOP left right; 3 exp value left */
bind: bpat COLON ty EQUALOP exp ; /* 86 @ 1 bpat value right; 2 COLON right; 3 ty value left right; 4 EQUALOP left right; 5 exp value left */
bind: INFIX prec vid bpat bpat EQUALOP exp ; /* 87 @ 1 INFIX left right; 2 prec value; 3 vid value right; 4 bpat value left right; 5 bpat value left right; 6 EQUALOP left right; 7 exp value left; fixityScopes */
bind: INFIX prec vid bpat bpat COLON ty EQUALOP exp ; /* 88 @ 1 INFIX left right; 2 prec value; 3 vid value right; 4 bpat value left right; 5 bpat value left right; 6 COLON left right; 7 ty value left right; 8 EQUALOP left right; 9 exp value left; fixityScopes */
bind: INFIXR prec vid bpat bpat EQUALOP exp ; /* 89 @ 1 INFIXR left right; 2 prec value; 3 vid value right; 4 bpat value left right; 5 bpat value left right; 6 EQUALOP left right; 7 exp value left; fixityScopes */
bind: INFIXR prec vid bpat bpat COLON ty EQUALOP exp ; /* 90 @ 1 INFIXR left right; 2 prec value; 3 vid value right; 4 bpat value left right; 5 bpat value left right; 6 COLON left right; 7 ty value left right; 8 EQUALOP left right; 9 exp value left; fixityScopes */
scon: NUM ; /* 91 @ 1 NUM value left right */
scon: INT ; /* 92 @ 1 INT value left right */
scon: REAL ; /* 93 @ 1 REAL value left right */
scon: ATOM ; /* 94 @ 1 ATOM value left right */
scon: STRING ; /* 95 @ 1 STRING value left right */
scon: ATOMS ; /* 96 @ 1 ATOMS value left right */
vids: vid ; /* 97 @ 1 vid value */
vids: vid vids ; /* 98 @ 1 vid value; 2 vids value */
vid: ident ; /* 99 @ 1 ident value */
vid: opvid ; /* 100 @ 1 opvid value */
ident: ID ; /* 101 @ 1 ID value left right */
ident: CONSMSG ; /* 102 @ 1 CONSMSG left right */
ident: BASE ; /* 103 @ 1 BASE left right */
ident: SEND ; /* 104 @ 1 SEND left right */
ident: BROADCAST ; /* 105 @ 1 BROADCAST left right */
ident: INTERNAL ; /* 106 @ 1 INTERNAL left right */
ident: OUTPUT ; /* 107 @ 1 OUTPUT left right */
ident: INPUT ; /* 108 @ 1 INPUT left right */
opvid: eqop ; /* 109 @ 1 eqop value */
opvid: STAR ; /* 110 @ 1 STAR left right */
opvid: PLUS ; /* 111 @ 1 PLUS left right */
eqop: EQUALOP ; /* 112 @ 1 EQUALOP left right */
tvar: tyvar ; /* 113 @ 1 tyvar value */
tyvar: TYPEVAR ; /* 114 @ 1 TYPEVAR value left right */
tycon: ID ; /* 115 @ 1 ID value left right */
exptuple: exp COMMA exp ; /* 116 @ 1 exp value right; 2 COMMA left right; 3 exp value left */
exptuple: exp COMMA exptuple ; /* 117 @ 1 exp value right; 2 COMMA left; 3 exptuple value */
explist: %empty ; /* 118 @ nothing */
explist: explist1 ; /* 119 @ 1 explist1 value */
explist1: exp ; /* 120 @ 1 exp value */
explist1: exp SEMICOLON explist1 ; /* 121 @ 1 exp value right; 2 SEMICOLON left; 3 explist1 value */
comphead: atexp ; /* 122 @ 1 atexp value */
comphead: ident ; /* 123 @ 1 ident value */
compargs: %empty ; /* 124 @ nothing */
compargs: comphead ; /* 125 @ 1 comphead value */
compargs: PRIOR LPAREN SELF RPAREN ; /* 126 @ 1 PRIOR left right; 2 LPAREN left right; 3 SELF left right; 4 RPAREN left right */
compargs: PRIOR LPAREN SELF RPAREN CLASSOPT comphead ; /* 127 @ 1 PRIOR left right; 2 LPAREN left right; 3 SELF left right; 4 RPAREN left right; 5 CLASSOPT right; 6 comphead value left */
compargs: comphead SEMICOLON compargs ; /* 128 @ 1 comphead value right; 2 SEMICOLON left right; 3 compargs value left */
compkind: PIPE ; /* 129 @ 1 PIPE left right */
compkind: LIFTPIPE ; /* 130 @ 1 LIFTPIPE left right */
compkind: ATPIPE ; /* 131 @ 1 ATPIPE left right */
atexp: scon ; /* 132 @ 1 scon value */
atexp: OP vid ; /* 133 @ 1 OP left right; 2 vid value left */
atexp: LPAREN RPAREN ; /* 134 @ 1 LPAREN left; 2 RPAREN right */
atexp: LPAREN exptuple RPAREN ; /* 135 @ 1 LPAREN left; 2 exptuple value; 3 RPAREN left */
atexp: LPAREN exp RPAREN ; /* 136 @ 1 LPAREN left right; 2 exp value left right; 3 RPAREN left */
atexp: LLIST explist RLIST ; /* 137 @ 1 LLIST left right; 2 explist value; 3 RLIST left right */
atexp: LBRACE explist RBRACE ; /* 138 @ 1 LBRACE left right; 2 explist value; 3 RBRACE left right */
atexp: PRIOR LPAREN exp RPAREN ; /* 139 @ 1 PRIOR left right; 2 LPAREN left right; 3 exp value left right; 4 RPAREN left right */
atexp: FBASE LPAREN exp COMMA exp RPAREN ; /* 140 @ 1 FBASE left right; 2 LPAREN left right; 3 exp value left right; 4 COMMA left right; 5 exp value left right; 6 RPAREN left right */
atexp: CBASE LPAREN atomsl AT exp RPAREN ; /* 141 @ 1 CBASE left right; 2 LPAREN left right; 3 atomsl value left right; 4 AT left right; 5 exp value left right; 6 RPAREN left right */
atexp: ANY LPAREN exp RPAREN ; /* 142 @ 1 ANY left right; 2 LPAREN left right; 3 exp value left right; 4 RPAREN left right */
atexp: MSG LPAREN atoms COMMA exp RPAREN ; /* 143 @ 1 MSG left right; 2 LPAREN left right; 3 atoms value; 4 COMMA left right; 5 exp value left right; 6 RPAREN left right */
atexp: GET atoms ; /* 144 @ 1 GET left right; 2 atoms value */
atexp: ONCE LPAREN exp RPAREN ; /* 145 @ 1 ONCE left right; 2 LPAREN left right; 3 exp value left right; 4 RPAREN left right */
atexp: SENDOC LPAREN exp RPAREN ; /* 146 @ 1 SENDOC left right; 2 LPAREN left right; 3 exp value left right; 4 RPAREN left right */
atexp: ONLOC LPAREN exp RPAREN ; /* 147 @ 1 ONLOC left right; 2 LPAREN left right; 3 exp value left right; 4 RPAREN left right */
atexp: SQMINUS atexp ; /* 148 @ 1 SQMINUS left right; 2 atexp value left */
expitems: ID ; /* 149 @ 1 ID value left right */
expitems: CONSMSG ; /* 150 @ 1 CONSMSG left right */
expitems: BASE ; /* 151 @ 1 BASE left right */
expitems: SEND ; /* 152 @ 1 SEND left right */
expitems: BROADCAST ; /* 153 @ 1 BROADCAST left right */
expitems: INTERNAL ; /* 154 @ 1 INTERNAL left right */
expitems: OUTPUT ; /* 155 @ 1 OUTPUT left right */
expitems: INPUT ; /* 156 @ 1 INPUT left right */
expitems: EQUALOP ; /* 157 @ 1 EQUALOP left right */
expitems: STAR ; /* 158 @ 1 STAR left right */
expitems: PLUS ; /* 159 @ 1 PLUS left right */
expitems: DOT ; /* 160 @ 1 DOT left right */
expitems: AT ; /* 161 @ 1 AT left right */
expitems: APPEND ; /* 162 @ 1 APPEND left right */
expitems: atexp ; /* 163 @ 1 atexp value left right */
expitems: ID expitems ; /* 164 @ 1 ID value left right; 2 expitems value */
expitems: CONSMSG expitems ; /* 165 @ 1 CONSMSG left right; 2 expitems value */
expitems: BASE expitems ; /* 166 @ 1 BASE left right; 2 expitems value */
expitems: SEND expitems ; /* 167 @ 1 SEND left right; 2 expitems value */
expitems: BROADCAST expitems ; /* 168 @ 1 BROADCAST left right; 2 expitems value */
expitems: INTERNAL expitems ; /* 169 @ 1 INTERNAL left right; 2 expitems value */
expitems: OUTPUT expitems ; /* 170 @ 1 OUTPUT left right; 2 expitems value */
expitems: INPUT expitems ; /* 171 @ 1 INPUT left right; 2 expitems value */
expitems: EQUALOP expitems ; /* 172 @ 1 EQUALOP left right; 2 expitems value */
expitems: STAR expitems ; /* 173 @ 1 STAR left right; 2 expitems value */
expitems: PLUS expitems ; /* 174 @ 1 PLUS left right; 2 expitems value */
expitems: DOT expitems ; /* 175 @ 1 DOT left right; 2 expitems value */
expitems: AT expitems ; /* 176 @ 1 AT left right; 2 expitems value */
expitems: APPEND expitems ; /* 177 @ 1 APPEND left right; 2 expitems value */
expitems: CLASSOPT expitems ; /* 178 @ 1 CLASSOPT left right; 2 expitems value */
expitems: CLASSOPTC expitems ; /* 179 @ 1 CLASSOPTC left right; 2 expitems value */
expitems: atexp expitems ; /* 180 @ 1 atexp value left right; 2 expitems value */
infexp: expitems ; /* 181 @ 1 expitems value left right; fixityScopes; infixErrorCell */
andorexp: exp BAND exp ; /* 182 @ 1 exp value right; 2 BAND left right; 3 exp value left */
andorexp: exp BOR exp ; /* 183 @ 1 exp value right; 2 BOR left right; 3 exp value left */
casepat: LBRACE RBRACE ; /* 184 @ 1 LBRACE left right; 2 RBRACE left right */
casepat: LBRACE pat RBRACE ; /* 185 @ 1 LBRACE left right; 2 pat value left right; 3 RBRACE left right */
casepat: MSG LPAREN atomswild COMMA pat RPAREN ; /* 186 @ 1 MSG left right; 2 LPAREN left right; 3 atomswild value; 4 COMMA left right; 5 pat value left; 6 RPAREN left right */
casepat: pat ; /* 187 @ 1 pat value */
mrule: OF casepat DARROW exp ; /* 188 @ 1 OF left right; 2 casepat value left right; 3 DARROW left right; 4 exp value left */
mrules: mrule ; /* 189 @ 1 mrule value */
mrules: mrule mrules ; /* 190 @ 1 mrule value; 2 mrules value */
match: mrules ; /* 191 @ 1 mrules value */
exp: infexp ; /* 192 @ 1 infexp value */
exp: andorexp ; /* 193 @ 1 andorexp value */
exp: exp COLON ty ; /* 194 @ 1 exp value right; 2 COLON left right; 3 ty value left */
exp: BACKSLASH lampat DOT exp ; /* 195 @ 1 BACKSLASH left right; 2 lampat value left right; 3 DOT left right; 4 exp value left */
exp: IF exp THEN exp ELSE exp ; /* 196 @ 1 IF left right; 2 exp value left right; 3 THEN left right; 4 exp value left right; 5 ELSE left right; 6 exp value left */
exp: exp BIND pat BIND exp ; /* 197 @ 1 exp value right; 2 BIND left right; 3 pat value left right; 4 BIND left right; 5 exp value left */
exp: exp MBIND exp ; /* 198 @ 1 exp value right; 2 MBIND left right; 3 exp value left */
exp: LET bind IN exp ; /* 199 @ 1 LET left right; 2 bind value; 3 IN left right; 4 exp value left; fixityScopes */
exp: atexp WHERE bind ; /* 200 @ 1 atexp value right; 2 WHERE left right; 3 bind value; fixityScopes */
exp: LETREC bind IN exp ; /* 201 @ 1 LETREC left right; 2 bind value; 3 IN left right; 4 exp value left; fixityScopes */
exp: comphead compkind compargs PIPE ; /* 202 @ 1 comphead value right; 2 compkind value left right; 3 compargs value left right; 4 PIPE left right */
exp: CASE exp match ; /* 203 @ 1 CASE left right; 2 exp value left; 3 match value */
exp: atexp QUOTIENT ; /* 204 @ 1 atexp value right; 2 QUOTIENT left right */
ty: prodty ; /* 205 @ 1 prodty value */
ty: prodty TYPEARROW ty ; /* 206 @ 1 prodty value right; 2 TYPEARROW left right; 3 ty value left */
ty: ty PLUS ty ; /* 207 @ 1 ty value right; 2 PLUS left right; 3 ty value left */
prodty: prodtys ; /* 208 @ pass 1 */
prodtys: conty ; /* 209 @ 1 conty value */
prodtys: conty STAR prodtys ; /* 210 @ 1 conty value right; 2 STAR left right; 3 prodtys value left */
atty: tvar ; /* 211 @ 1 tvar value */
atty: LPAREN ty RPAREN ; /* 212 @ 1 LPAREN left right; 2 ty value left right; 3 RPAREN left */
conty: atty ; /* 213 @ 1 atty value */
conty: typeseq tycon ; /* 214 @ 1 typeseq value right; 2 tycon value left */
conty: tycon ; /* 215 @ 1 tycon value */
conty: LPAREN ident COLON conty RPAREN ; /* 216 @ 1 LPAREN right; 2 ident value left right; 3 COLON left right; 4 conty value left right; 5 RPAREN left */
typevaritems: tvar COMMA tvar ; /* 217 @ 1 tvar value; 2 COMMA left right; 3 tvar value */
typevaritems: tvar COMMA typevaritems ; /* 218 @ 1 tvar value; 2 COMMA left; 3 typevaritems value */
typeseqitems: ty COMMA ty ; /* 219 @ 1 ty value right; 2 COMMA left right; 3 ty value left */
typeseqitems: ty COMMA typeseqitems ; /* 220 @ 1 ty value right; 2 COMMA left; 3 typeseqitems value */
typevarseq: tvar ; /* 221 @ 1 tvar value */
typevarseq: LPAREN typevaritems RPAREN ; /* 222 @ 1 LPAREN left; 2 typevaritems value; 3 RPAREN left */
typeseq: conty ; /* 223 @ 1 conty value */
typeseq: LPAREN typeseqitems RPAREN ; /* 224 @ 1 LPAREN left; 2 typeseqitems value; 3 RPAREN left */
otypeseq: typeseq ; /* 225 @ 1 typeseq value */
otypeseq: ID COLON typeseq ; /* 226 @ 1 ID value; 3 typeseq value */
otypeseqs: otypeseq ; /* 227 @ 1 otypeseq value */
otypeseqs: otypeseq COMMA otypeseqs ; /* 228 @ 1 otypeseq value; 2 COMMA left right; 3 otypeseqs value */
typeseqset: LBRACE otypeseqs RBRACE ; /* 229 @ pass 2 */
pat: infpat ; /* 230 @ 1 infpat value */
pat: pat COLON ty ; /* 231 @ 1 pat value right; 2 COLON left right; 3 ty value left */
lampat: bpat ; /* 232 @ 1 bpat value */
lampat: lampat COLON ty ; /* 233 @ 1 lampat value right; 2 COLON left right; 3 ty value left */
bpat: atpat ; /* 234 @ 1 atpat value */
bpat: vid ; /* 235 @ 1 vid value */
param: atpat ; /* 236 @ 1 atpat value */
param: ident ; /* 237 @ 1 ident value */
patitems: ID ; /* 238 @ 1 ID value left right */
patitems: CONSMSG ; /* 239 @ 1 CONSMSG left right */
patitems: BASE ; /* 240 @ 1 BASE left right */
patitems: SEND ; /* 241 @ 1 SEND left right */
patitems: BROADCAST ; /* 242 @ 1 BROADCAST left right */
patitems: INTERNAL ; /* 243 @ 1 INTERNAL left right */
patitems: OUTPUT ; /* 244 @ 1 OUTPUT left right */
patitems: INPUT ; /* 245 @ 1 INPUT left right */
patitems: STAR ; /* 246 @ 1 STAR left right */
patitems: PLUS ; /* 247 @ 1 PLUS left right */
patitems: DOT ; /* 248 @ 1 DOT left right */
patitems: APPEND ; /* 249 @ 1 APPEND left right */
patitems: atpat ; /* 250 @ 1 atpat value left right */
patitems: ID patitems ; /* 251 @ 1 ID value left right; 2 patitems value */
patitems: CONSMSG patitems ; /* 252 @ 1 CONSMSG left right; 2 patitems value */
patitems: BASE patitems ; /* 253 @ 1 BASE left right; 2 patitems value */
patitems: SEND patitems ; /* 254 @ 1 SEND left right; 2 patitems value */
patitems: BROADCAST patitems ; /* 255 @ 1 BROADCAST left right; 2 patitems value */
patitems: INTERNAL patitems ; /* 256 @ 1 INTERNAL left right; 2 patitems value */
patitems: OUTPUT patitems ; /* 257 @ 1 OUTPUT left right; 2 patitems value */
patitems: INPUT patitems ; /* 258 @ 1 INPUT left right; 2 patitems value */
patitems: STAR patitems ; /* 259 @ 1 STAR left right; 2 patitems value */
patitems: PLUS patitems ; /* 260 @ 1 PLUS left right; 2 patitems value */
patitems: DOT patitems ; /* 261 @ 1 DOT left right; 2 patitems value */
patitems: APPEND patitems ; /* 262 @ 1 APPEND left right; 2 patitems value */
patitems: CLASSOPT patitems ; /* 263 @ 1 CLASSOPT left right; 2 patitems value */
patitems: CLASSOPTC patitems ; /* 264 @ 1 CLASSOPTC left right; 2 patitems value */
patitems: atpat patitems ; /* 265 @ 1 atpat value left right; 2 patitems value */
infpat: patitems ; /* 266 @ 1 patitems value left right; fixityScopes; infixErrorCell */
pattuple: pat COMMA pat ; /* 267 @ 1 pat value right; 2 COMMA left right; 3 pat value left */
pattuple: pat COMMA pattuple ; /* 268 @ 1 pat value right; 2 COMMA left; 3 pattuple value */
atpat: WILD ; /* 269 @ 1 WILD left right */
atpat: AT ; /* 270 @ 1 AT left right */
atpat: scon ; /* 271 @ 1 scon value */
atpat: LLIST patlist RLIST ; /* 272 @ 1 LLIST left; 2 patlist value; 3 RLIST left */
atpat: LPAREN RPAREN ; /* 273 @ 1 LPAREN left; 2 RPAREN right */
atpat: LPAREN pattuple RPAREN ; /* 274 @ 1 LPAREN left; 2 pattuple value; 3 RPAREN left */
atpat: LPAREN pat RPAREN ; /* 275 @ 1 LPAREN left right; 2 pat value left right; 3 RPAREN left */
atpat: STRUCT COLON vid ; /* 276 @ 1 STRUCT left right; 2 COLON left right; 3 vid value left */
patlist: %empty ; /* 277 @ nothing */
patlist: patlist1 ; /* 278 @ pass 1 */
patlist1: pat ; /* 279 @ 1 pat value */
patlist1: pat SEMICOLON patlist1 ; /* 280 @ 1 pat value right; 2 SEMICOLON left; 3 patlist1 value */

%%
