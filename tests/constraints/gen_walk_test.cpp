// The walk over files and declarations: the program's shape, the per-file
// name lists, the library's declarations of imported names, and the internal
// errors of malformed trees.
#include "../syntax/tree_helpers.h"
#include "gen_helpers.h"

using namespace qx;
using namespace qx::test;

TEST(GenWalk, ProgramIsTheInitialEnvironmentThenOneFilePerFile) {
    EXPECT_EQ(genProgram({}), "[NUL; NUL]");
    EXPECT_EQ(genProgram({""}), "[NUL; FIL1{NUL}]");
    // The name lists start empty in every file: no redefinition error in the second.
    EXPECT_EQ(genProgram({"constant k : Int ;;\n", "let k = 2 ;;\n"}),
              "[NUL; FIL7{[[NUL; <1>==()^2@2; ?tc Int<2>:3@1; <1>==<2>@3; 4=3@3]; 2=1@6; 4=2@6; POLCON{k:1@4}]}; "
              "FIL18{[NUL; ENV2{POLTOP{[ENV0{[ENV1{NUL}; VAR1@16; [6=Int^11@11; 7=6@12]; 8=7@13]}; k:5@9; 5=8@16; "
              "NUL]}}; VAR2@17]}]");
}

TEST(GenWalk, DebugPrinterText) {
    GenRun r = genTree(parseTexts({"typeof (x) ;;\n"}));
    EXPECT_EQ(r.printed, "ENVAPP(ENVNUL,ENVFIL(ENVDEP(ENVTOF(x),DEPL(2)),3))");
}

TEST(GenWalk, UnparsableFileIsAParseError) {
    std::string text = genProgram({"let x = ;;\n"});
    EXPECT_EQ(text.rfind("[NUL; FIL11{PARSE(", 0), 0u) << text;
    EXPECT_NE(text.find("syntax error: inserting  EQUALOP)@10}]"), std::string::npos) << text;
}

// The library's declarations of the imported names come first, as files of
// their own; a name that only a type declaration declares is imported as a
// type constructor, and an import registers its name under its own label only.
TEST(GenWalk, LibraryDeclarationsOfImportsComeFirst) {
    TermP lib = parseTexts({"constant T : Type ;;\nconstant c : Int ;;\nconstant d : Int ;;\n"});
    TermP prog = parseTexts({"import T c ;;\nlet c = 1 ;;\n"});
    EXPECT_EQ(genTree(prog, lib).text,
              "[NUL; FIL19{[[[[<3>==()^2@2; ?tc Type<4>:1@1; <3>==<4>@3; 2=1@3]; <1>==<2>@6; Type!^6=2@6; "
              "LOC{<1>==()^4@4 | [tc T<2>=T!^5<2>@5; NUL]}]; NUL]; [NUL; <5>==()^8@8; ?tc Int<6>:5@7; <5>==<6>@9; "
              "6=5@9]; 4=3@12; 6=4@12; POLCON{c:3@10}]}; FIL13{[[[<7>==<8>@3; 7=8@3]; 9=10@3; ?tc T<8>:8@1; "
              "?c:10@2; tc T<7>=7@1; POLTOP{c:9@2}]; ERR(The identifer c is already defined as a constant)@3@4@11@12; "
              "ENV2{POLTOP{[ENV0{[ENV1{NUL}; VAR1@11; [12=Int^6@6; 13=12@7]; 14=13@8]}; c:11@4; 11=14@11; NUL]}}; "
              "VAR2@12]}]");
    // Without imports the library is not used.
    TermP plain = parseTexts({"let c = 1 ;;\n"});
    EXPECT_EQ(genTree(plain, lib).text.find("FIL19"), std::string::npos);
}

// Malformed trees end the generation with the internal error of the node met.
TEST(GenWalk, MalformedTreesAreInternalErrors) {
    Trees t;
    auto file = [&](TermList decs) { return t.node(PROG_P, {t.node(FILE_F, std::move(decs), "f")}); };
    auto dec = [&](TermP d) { return file({std::move(d)}); };
    auto letx = [&](TermP e) { return dec(t.let(t.bindDec("x", {}, std::move(e)))); };
    struct Case {
        TermP tree;
        std::string message;
        std::string printed;  // written before the error
    };
    TermP badExp = t.node(EXP_ITE, {t.var("a"), t.var("b")});
    Case cases[] = {
        {t.node(FILE_F), "term is not a program", ""},
        {t.node(PROG_P, {t.node(DEC_LET)}), "term is not a declaration list", ""},
        {dec(t.node(DEC_MAIN)), "term is not a declaration", ""},
        {dec(t.node(DEC_TYPEOF, {t.tycon("T")})), "term is not an identifier", ""},
        {dec(t.node(DEC_LET, {t.node(BIND_PAT, {t.pvar("x")})})), "term is not a binding", ""},
        {letx(badExp), "term is not an expression", toString_term(*badExp)},
        {letx(t.node(EXP_ATEXP, {t.node(ATEXP_MSG, {t.var("a")})})), "term is not an atomic expression", ""},
        {letx(t.node(EXP_ATEXP, {t.node(ATEXP_TUPLE, {t.var("a")})})), "a tuples cannot contain a single type", ""},
        {letx(t.node(EXP_ATEXP, {t.node(ATEXP_GET, {t.var("a")})})), "term is not an atom list", ""},
        {letx(t.node(EXP_CASE, {t.var("a"), t.var("b")})), "term is not matching term", ""},
        {dec(t.node(DEC_MSGS, {t.var("a")})), "term is not a typed atom list", ""},
        {dec(t.node(DEC_CONS, {t.vid("c"), t.node(ARGS_LSEQ, {t.vid("a")}), t.typeInt()})),
         "term is not a constant argument", ""},
        {dec(t.node(DEC_PARAM, {t.vid("p"), t.node(TYPE_TYCON, {t.vid("Int"), t.node(TYPESEQ_EM)})})),
         "term is not a type constructor", ""},
        {dec(t.node(DEC_TYFUN, {t.node(TYPEVARSEQ_EM), t.vid("T"), t.typeInt()})), "term is not a type constructor",
         ""},
    };
    for (auto& c : cases) {
        GenRun r = genTree(c.tree);
        EXPECT_EQ(r.text, "Impossible: " + c.message) << toString_term(*c.tree);
        EXPECT_EQ(r.diag, c.printed) << c.message;
    }
}
