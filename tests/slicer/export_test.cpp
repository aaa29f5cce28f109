// The slice text printer: one small program per construct, parsed and
// printed back; hand-built trees for holes and for the shapes the parser
// never builds.
#include <gtest/gtest.h>

#include <set>

#include "../syntax/tree_helpers.h"
#include "base/failures.h"
#include "slicer/print/export.h"
#include "slicer_helpers.h"

namespace qx {
namespace {

using test::CapturedOut;

// Hand-built nodes, with types shaped as the parser builds them.
struct Trees : test::Trees {
    // The constructor comes first and its argument sequence second, though the printer puts the
    // arguments in front. The empty sequence prints nothing but the blank after it stays, so this
    // type reads " Int"; that is where the double blanks in the expected texts come from.
    TermP typeInt() { return node(TYPE_TYCON, {tycon("Int"), node(TYPESEQ_EM)}); }
    // The children are name, argument lists and type. With no argument lists their blank remains,
    // so cons("a") prints "cons a  :  Int": two blanks before the colon, and two after it, one of
    // them the type's own.
    TermP cons(const std::string& x) { return node(DEC_CONS, {vid(x), node(ARGS_EM), typeInt()}); }
};

// A row pairs a source with its printed form, which is a normal form and not a copy: "infix 5
// plus" comes back as "infix plus", without its precedence, and blanks are set by the printer
// alone.
struct Construct {
    const char* name;
    const char* source;
    // Leaves out the newline that ends the program; the test adds it before comparing.
    const char* text;  // the declaration texts, each ended by ";;\n"
};

// Every row is one file; the program text is the file's text and "\n".
const Construct kConstructs[] = {
    {"header", "specification s (t)", "specification s (t);;\n"},
    {"header without second part", "specification s", "specification s;;\n"},
    {"infix and infixr", "infix 5 plus ;;\ninfixr 2 cons ;;", "infix plus;;\ninfixr cons;;\n"},
    {"typeof", "typeof (f) ;;", "typeof?(f);;\n"},
    {"import", "import a base = ;;", "import a base =;;\n"},
    {"empty MSGS", "MSGS ;;", "MSGS ;;\n"},
    {"main", "main op + 1", "main + 1;;\n"},
    {"parse error", "let = ;;", "parsing_error;;\n"},
    {"constant without arguments", "constant c : Int ;;", "cons c  :  Int;;\n"},
    {"constant with argument lists",
     "constant g (x : Int; base [y : Int; op : T] : Int; h [] : Int) : Int ;;",
     "cons g (x :  Int; base[y :  Int; op :  T] :  Int; h[] :  Int) :  Int;;\n"},
    {"empty argument list", "constant f ( ) : Int ;;", "cons f () :  Int;;\n"},
    {"type constructor", "constant T : Type ;;", "cons  T :  Type;;\n"},
    {"type constructor with variable", "constant 'a L : Type ;;", "cons 'a L :  Type;;\n"},
    {"equality type constructor", "constant ('a, 'b) M, eqm : 'a * 'b -> Bool ;;",
     "cons ('a, 'b) M, eqm : 'a * 'b ->  Bool;;\n"},
    {"overloaded constant",
     "constant o : 'a -> 'a with 'a in { n : Int, Bool List, (Int, Bool) Map } ;;",
     "cons o  : 'a -> 'a with 'a in {n :  Int,  Bool List, ( Int,  Bool) Map};;\n"},
    {"overloaded over a variable sequence", "constant p (x : 'a) : 'a with ('a, 'b) in { Int } ;;",
     "cons p (x : 'a) : 'a with ('a, 'b) in { Int};;\n"},
    {"parameters", "parameter x : Int ;;\nparameter P : Type ;;\nparameter 'a Q : Type ;;",
     "parameter x :  Int;;\nparameter  P :  Type;;\nparameter 'a Q :  Type;;\n"},
    {"equality parameter", "parameter ('a, 'b, 'c) S, eqs : Bool ;;\nparameter R, eqr : R ;;",
     "parameter ('a, 'b, 'c) S, eqs :  Bool;;\nparameter  R, eqr :  R;;\n"},
    {"type abbreviations", "type Alias = Int * Bool ;;\ntype 'a Wrap = 'a List List ;;",
     "type  Alias =  Int *  Bool;;\ntype 'a Wrap = 'a List List;;\n"},
    {"dependent and parenthesised types", "constant g : (n : Int List) -> (Int + Bool) ;;",
     "cons g  : n: Int List -> ( Int +  Bool);;\n"},
    {"value binding", "let x = 1 ;;", "let x  = 1;;\n"},
    {"function binding", "let f x (a, b) _ @ () 3 = x ;;", "let f x (a, b) _ @ () 3 = x;;\n"},
    {"typed function binding", "let g x y : Int = x ;;", "let g x y :  Int = x;;\n"},
    {"typed value binding", "let x : Int = 5 ;;", "let x  :  Int = 5;;\n"},
    {"pattern bindings", "let (x . xs) = e ;;\nlet (x, y) : T = e ;;",
     "let (x . xs) = e;;\nlet (x, y) :  T = e;;\n"},
    {"recursive binding", "letrec h x = h x ;;", "letrec h x = h x;;\n"},
    {"infix binding", "let infix 6 plus x y = x plus y ;;", "let infix plus (x, y) = x plus y;;\n"},
    {"typed infixr binding", "let infixr 3 * (a, b) c : Int = a ;;",
     "let infixr * ((a, b), c) :  Int = a;;\n"},
    {"atomic patterns", "let w (struct : base) [] [a; b] (c : Int) = 1 ;;",
     "let w (struct:base) [] [a; b] (c :  Int) = 1;;\n"},
    {"constant patterns", "let (\"s\", `a`, 1.5) = e ;;", "let (\"s\", `a`, 1.5) = e;;\n"},
    {"application pattern", "let (h t) = e ;;", "let (h t) = e;;\n"},
    {"list pattern", "let [x ; y] = e ;;", "let [x; y] = e;;\n"},
    {"typed atoms",
     "MSGS (ping : ``P Q`` , Int) output (pong @ loc : [`a`;`b`], Bool) internal ([`s`] Unit) ;;",
     "MSGS (ping : ``P Q`` ,  Int) output(pong @ loc : [`a`;`b`] ,  Bool) internal([`s`] :  "
     "Unit);;\n"},
    {"atom elements", "MSGS input (``R`` : Int, base x, send : y, broadcast z, msg = , base : b @ l) ;;",
     "MSGS input(``R`` :  Int, base : x, send : y, broadcast : z, msg : =, base : b @ l);;\n"},
    {"logic", "let a = x & y or z ;;", "let a  = x & y or z;;\n"},
    {"typed expression", "let b = p : Bool ;;", "let b  = p :  Bool;;\n"},
    {"if", "let c = if c then a else b ;;", "let c  = if c\n then a\n else b;;\n"},
    {"monadic bind and binding", "let d = m >>= n >> p >> k ;;", "let d  = m >>= n >> p >> k;;\n"},
    {"let expression", "let a = let x = 1 in x ;;", "let a  = let x  = 1 in\nx\n;;\n"},
    {"letrec expression", "let d = letrec f x = f x in (f) ;;",
     "let d  = letrec f x = f x in\n(f)\n;;\n"},
    {"where", "let c = (x plus y) where infixr 3 plus x y = y ;;",
     "let c  = (x plus y) where infixr plus (x, y) = y;;\n"},
    {"lambda and quotient", "let f = \\ x : Int . (x) /~ ;;", "let f  = \\x :  Int.(x)/~;;\n"},
    {"operators and application", "let b = f x (g y) . l + 1 ;;", "let b  = f x (g y) . l + 1;;\n"},
    {"compositions",
     "let a = f | x ; y |;;\nlet b = msg ^| (g) ; Prior ( self ) |;;\nlet c = f @| Prior(self)? i |;;",
     "let a  = f|x;y|;;\nlet b  = msg^|(g);Prior(self)|;;\nlet c  = f@|;Prior(self)?i|;;\n"},
    {"atomic expressions",
     "let x = (op + , ~ 1, ( ), [a ; b], {c}, Prior ( y ), Once(1), Send(2), OnLoc(3), any(f x)) ;;",
     "let x  = (+, ~1, (), [a; b], {c}, Prior(y), Once(1), Send(2), OnLoc(3), any(f x));;\n"},
    {"class expressions",
     "let x = (FBase(a,b), Base(``A B``;[`c`;`d`] @ e), Base( @ l), Base([ ] @ l), MSG(``m``, z), "
     "get [`q`]) ;;",
     "let x  = (Base(a,b), Base(``A B``; [`c`;`d`],e), Base(,l), Base([],l), MSG(``m``,z), get "
     "[`q`]);;\n"},
    {"constants", "let x = (\"a\\\"b\\\\c\", `q`, ``r s``, 12, 1.5) ;;",
     "let x  = (\"a\\\"b\\\\c\", `q`, ``r s``, 12, 1.5);;\n"},
    {"case expression",
     "let a = case x of {} => 0 of { y } => 1 of MSG(_, z) => 2 of w : Int => 3 ;;",
     "let a  = case x of {} => 0 of {y} => 1 of MSG(_,z) => 2 of w :  Int => 3;;\n"},
    {"msg case", "let b = case u of MSG(``p q``, v) => v of MSG([`r`; `s`],t)=>t ;;",
     "let b  = case u of MSG(``p q``,v) => v of MSG([`r`;`s`],t) => t;;\n"},
};

class ExportConstruct : public ::testing::TestWithParam<Construct> {};

// Parses the row's source and prints the tree. The stream given to the printer must stay empty,
// because the printer writes there only the debug text of a node whose shape it rejects.
TEST_P(ExportConstruct, PrintsBackTheProgram) {
    const Construct& c = GetParam();
    test::ScratchDir dir;
    TermP tree = test::parseText(dir, "c.vrx", c.source);
    ASSERT_TRUE(tree);
    CapturedOut out;
    EXPECT_EQ(exportTerm(*tree, out.stream()), std::string(c.text) + "\n");
    EXPECT_EQ(out.text(), "");
}

INSTANTIATE_TEST_SUITE_P(Constructs, ExportConstruct, ::testing::ValuesIn(kConstructs),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, and the names must be unique. "header without
                             // second part" becomes header_without_second_part, so two rows whose
                             // names differ only in blanks or punctuation would collide.
                             std::string n;
                             for (const char* p = info.param.name; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             // The cast matters because isalnum is undefined for a negative char.
                             return n;
                         });

// Adds the kinds of the node and of everything below it to the set without clearing it, so that
// calls for several trees add up.
void collectKinds(const Term& t, std::set<int>& kinds) {
    kinds.insert(t.kind);
    for (const auto& c : t.children) collectKinds(*c, kinds);
}

// The table above and the hand-built cases below reach every kind.
TEST(Export, TheConstructsReachEveryKind) {
    // The set starts with the one kind that no source text in the table yields, so every other
    // kind has to come from a parsed row.
    std::set<int> kinds{DOTS_D};  // holes: the hand-built cases
    test::ScratchDir dir;
    for (const Construct& c : kConstructs) {
        TermP tree = test::parseText(dir, "c.vrx", c.source);
        ASSERT_TRUE(tree);
        collectKinds(*tree, kinds);
    }
    // The names are gathered first, so that one failure lists all the kinds not reached instead of
    // stopping at the first.
    std::string missing;
    // The bound is the last kind number looked at. A kind numbered above it goes unnoticed here
    // until the bound is raised, and a new kind needs a row in the table.
    for (int k = 0; k <= 118; ++k)
        if (!kinds.count(k)) missing += std::string(kindName(uint8_t(k))) + " ";
    EXPECT_EQ(missing, "");
}

// For trees the printer accepts: returns the text and also checks that no debug text was written
// on the way. Trees meant to be rejected go through expectWrongShape instead.
std::string text(const TermP& t) {
    CapturedOut out;
    std::string s = exportTerm(*t, out.stream());
    EXPECT_EQ(out.text(), "");
    return s;
}

// The UTF-8 bytes of the left and right angle brackets, three each, around a single "..". It is
// what a hole without children prints.
const std::string kEmptyHole = "\xE2\x9F\xA8..\xE2\x9F\xA9";

// The children of a hole are joined by ".." with one more ".." at either end, so a and f a give
// ..a..f a.. between the brackets. With no children the two ends fall together into one.
TEST(Export, Holes) {
    Trees t;
    EXPECT_EQ(text(t.node(DOTS_D)), kEmptyHole);
    EXPECT_EQ(text(t.node(DOTS_D, {t.var("x")})), "\xE2\x9F\xA8..x..\xE2\x9F\xA9");
    EXPECT_EQ(text(t.node(DOTS_D, {t.var("a"), t.app(t.var("f"), t.atvar("a"))})),
              "\xE2\x9F\xA8..a..f a..\xE2\x9F\xA9");
    // A hole inside a hole keeps its own brackets; the printer does not merge the two.
    EXPECT_EQ(text(t.node(DOTS_D, {t.node(DOTS_D)})), "\xE2\x9F\xA8.." + kEmptyHole + "..\xE2\x9F\xA9");
    // A hole takes its child's place; the row around it is unchanged.
    EXPECT_EQ(text(t.node(EXP_ITE, {t.node(DOTS_D), t.var("a"), t.var("b")})),
              "if " + kEmptyHole + "\n then a\n else b");
    // The arrow brings one blank on each side and the type a second one of its own, hence two
    // blanks before Int.
    EXPECT_EQ(text(t.node(TYPE_ARROW, {t.node(DOTS_D), t.typeInt()})), kEmptyHole + " ->  Int");
    EXPECT_EQ(text(t.let(t.node(DOTS_D))), "let " + kEmptyHole);
}

// A file ends each declaration with ";;" and a newline. The program puts a newline between files
// and one more at the end, which is why a program without files still prints "\n" while an empty
// file prints nothing.
TEST(Export, ProgramAndFileLevels) {
    Trees t;
    EXPECT_EQ(text(t.node(PROG_P)), "\n");
    EXPECT_EQ(text(t.node(FILE_F, {}, "a.vrx")), "");
    TermP f1 = t.node(FILE_F, {t.cons("a"), t.cons("b")}, "a.vrx");
    TermP f2 = t.node(FILE_F, {t.cons("c")}, "b.vrx");
    // The blank line after b is the separator between the files, and the one after c is the
    // program's closing newline.
    EXPECT_EQ(text(t.node(PROG_P, {f1, f2})),
              "cons a  :  Int;;\ncons b  :  Int;;\n\ncons c  :  Int;;\n\n");
}

// Fixed blanks and brackets belong to the row of a kind and are printed even where a child or
// value is absent. These trees are built by hand because such gaps do not come from ordinary
// sources.
TEST(Export, EmptyChildrenKeepTheirBlanks) {
    Trees t;
    EXPECT_EQ(text(t.node(DEC_IMPORT)), "import ");
    EXPECT_EQ(text(t.node(DEC_MSGS)), "MSGS ");
    EXPECT_EQ(text(t.node(ATOMELTS_ELTS)), "");
    EXPECT_EQ(text(t.node(ATOMELTS_ELTS, {t.node(ARGS_EM)})), "");
    EXPECT_EQ(text(t.node(ATOMELTS_ELTS, {t.node(ARGS_EM), t.node(ARGS_EM)})), ", , ");
    EXPECT_EQ(text(t.node(ATEXP_BAG)), "{}");
    EXPECT_EQ(text(t.node(ATEXP_LIST)), "[]");
    EXPECT_EQ(text(t.node(ATEXP_TUPLE)), "()");
    EXPECT_EQ(text(t.node(ATOMSL_L)), "[]");
    EXPECT_EQ(text(t.node(ATOMSL_S)), "");
    EXPECT_EQ(text(t.node(MATCH_M)), "");
    EXPECT_EQ(text(t.node(TYPE_TUPLE)), "");
    // A pattern tuple prints its parentheses even around one element, whereas a type tuple has
    // none: the blank in " Int" below is the type's own.
    EXPECT_EQ(text(t.node(ATPAT_TUPLE, {t.atpvar("x")})), "(x)");
    EXPECT_EQ(text(t.node(TYPE_TUPLE, {t.typeInt()})), " Int");
    // No operator is given, so the blanks on either side of it meet: "a", blank, nothing, blank,
    // "b".
    EXPECT_EQ(text(t.node(EXP_OP, {t.var("a"), t.var("b")})), "a  b");
    EXPECT_EQ(text(t.node(PAT_CONS, {t.pvar("x"), t.pvar("xs")})), "x  xs");
    // The direction stands right before the parenthesis.
    EXPECT_EQ(text(t.node(TATOM_G, {t.node(ATOMS_ATOMS, {}, "A"), t.typeInt(), t.node(ATOMELTS_ELTS)},
                          "internal")),
              "internal(``A`` :  Int)");
}

// The node's value is a set of letters that say which parts follow the function. With C the bar
// stands bare, with F but no C it is "^|", and with neither it is "@|". P adds ";Prior(self)", and
// O adds "?" and the initial value.
TEST(Export, CompositionLetters) {
    Trees t;
    // The first child is the function; the others are taken in turn by the parts that the letters
    // announce.
    auto comp = [&](std::string value, TermList ch) { return text(t.node(EXP_COMP, ch, value)); };
    EXPECT_EQ(comp("", {t.atvar("f")}), "f@||");
    EXPECT_EQ(comp("P", {t.atvar("f")}), "f@|;Prior(self)|");
    EXPECT_EQ(comp("FC", {t.atvar("f"), t.atvar("x"), t.atvar("y")}), "f|x;y|");
    // All four letters: x and y are printed first, joined by ";", then P gives ";Prior(self)" and
    // O takes the last child, giving "?z".
    EXPECT_EQ(comp("POFC", {t.atvar("f"), t.atvar("x"), t.atvar("y"), t.atvar("z")}),
              "f|x;y;Prior(self)?z|");
    EXPECT_EQ(comp("F", {t.atvar("f"), t.atvar("x")}), "f^|x|");
    // Only the presence of a letter counts, not the order.
    EXPECT_EQ(comp("CP", {t.atvar("f")}), "f|;Prior(self)|");
}

// Both list kinds keep their atoms in one string, separated by three backquotes. ATOMS_LIST quotes
// each atom by itself, while ATOMS_ATOMS puts a blank between them inside one pair of double
// backquotes.
TEST(Export, AtomLists) {
    Trees t;
    EXPECT_EQ(text(t.node(ATOMS_LIST, {}, "a")), "[`a`]");
    EXPECT_EQ(text(t.node(ATOMS_LIST, {}, "a```b")), "[`a`;`b`]");
    // An empty value counts as one atom with an empty name, not as an empty list; the empty list
    // is ATOMSL_L, printed "[]".
    EXPECT_EQ(text(t.node(ATOMS_LIST, {}, "")), "[``]");
    EXPECT_EQ(text(t.node(ATOMS_ATOMS, {}, "")), "````");
    // The three backquotes turn into a blank, but the single one before c is part of the atom and
    // is printed unescaped.
    EXPECT_EQ(text(t.node(ATOMS_ATOMS, {}, "a```b`c")), "``a b`c``");
    EXPECT_EQ(text(t.node(CASEPAT_MSG, {t.node(ATOMS_WILD), t.pvar("x")})), "MSG(_,x)");
}

// Cuts from the left at each run of exactly three backquotes and keeps empty pieces, so there is
// always one atom more than there are separators, and even an empty string yields one.
TEST(Export, SplitAtoms) {
    using V = std::vector<std::string>;
    EXPECT_EQ(splitAtoms("a```b```c"), (V{"a", "b", "c"}));
    EXPECT_EQ(splitAtoms("a``b"), (V{"a``b"}));
    EXPECT_EQ(splitAtoms("a```"), (V{"a", ""}));
    EXPECT_EQ(splitAtoms("```b"), (V{"", "b"}));
    // Four backquotes: the first three separate, the fourth begins the next atom. Five leave two
    // there, and six are two separators with an empty atom between them.
    EXPECT_EQ(splitAtoms("a````b"), (V{"a", "`b"}));
    EXPECT_EQ(splitAtoms("a`````b"), (V{"a", "``b"}));
    EXPECT_EQ(splitAtoms("a``````b"), (V{"a", "", "b"}));
    EXPECT_EQ(splitAtoms(""), (V{""}));
}

// Double quotes and backquotes get a backslash in a string constant, while an integer is printed
// as it stands, with its tilde.
TEST(Export, ConstantEscapes) {
    Trees t;
    EXPECT_EQ(text(t.node(SCON_STRING, {}, "a\"b`c")), "\"a\\\"b\\`c\"");
    EXPECT_EQ(text(t.node(SCON_ATOM, {}, "x")), "`x`");
    EXPECT_EQ(text(t.node(SCON_ATOMS, {}, "x")), "``x``");
    // Newline and tab have short forms. Other control bytes print as "\^" and the character 64
    // higher: 1 gives A (65) and 27 gives [ (91). Bytes from 127 up print as three decimal digits,
    // so 0x7f is 127 and 0xc8 is 200.
    EXPECT_EQ(escapeConstant(std::string("\\\n\t\x01\x1b\x7f\xc8", 7)), "\\\\\\n\\t\\^A\\^[\\127\\200");
    // The length has to be given, since a string made from the literal alone would end at the zero
    // byte and be empty. 0 + 64 is "@".
    EXPECT_EQ(escapeConstant(std::string("\0", 1)), "\\^@");
    EXPECT_EQ(text(t.node(SCON_INT, {}, "~3")), "~3");
}

// The debug text of the one offending node, then the failure.
void expectWrongShape(const TermP& node, const TermP& offender) {
    // The stream must be fresh for each call, as its whole content is compared below.
    CapturedOut out;
    EXPECT_EQ(test::impossibleText([&] { exportTerm(*node, out.stream()); }), "wrong term format");
    // An exact match shows that neither the nodes around the offender nor a second malformed node
    // has written anything.
    EXPECT_EQ(out.text(), toString_term(*offender));
}

// Each tree has a number of children that its kind does not allow: a leaf with a child, or a
// wrapper with none or with two. In these first cases the root is itself the offender.
TEST(Export, UnexpectedShapes) {
    Trees t;
    TermP idWithChild = t.node(ID_VID, {t.vid("y")}, "x");
    expectWrongShape(idWithChild, idWithChild);
    TermP bareTyvar = t.node(TYPEVAR_VAR);
    expectWrongShape(bareTyvar, bareTyvar);
    TermP twoTyvar = t.node(TYPEVAR_VAR, {t.tyvar("'a"), t.tyvar("'b")});
    expectWrongShape(twoTyvar, twoTyvar);
    TermP spec = t.node(DEC_SPEC, {t.vid("s")});
    expectWrongShape(spec, spec);
    TermP wild = t.node(ATPAT_WILD, {t.vid("x")});
    expectWrongShape(wild, wild);
    TermP bareComp = t.node(EXP_COMP);
    expectWrongShape(bareComp, bareComp);
    // Inside a tree: only the first offending node is written, and the type
    // constructor's arguments come before the constructor.
    TermP badArgs = t.node(TYPESEQ_ONE);
    // Malformed as well, on purpose: with a good constructor the test could not tell which child
    // is visited first. It stands before badArgs in the node, yet badArgs is the one reported.
    TermP badCon = t.node(ID_TYCON, {t.vid("z")});
    TermP tycon = t.node(TYPE_TYCON, {badCon, badArgs});
    expectWrongShape(t.node(PROG_P, {t.node(FILE_F, {t.node(DEC_PARAM, {t.vid("p"), tycon})})}),
                     badArgs);
    // Made with mk_term directly, with a kind number beyond those that the table test walks
    // through.
    TermP outOfRange = mk_term(200, 1, "", {}, {}, {});
    expectWrongShape(outOfRange, outOfRange);
}

// The fixity letter is checked before any child is printed. The first tree has both a bad letter
// and a malformed child, and only the letter is reported.
TEST(Export, FixityFailuresComeBeforeTheChildren) {
    Trees t;
    CapturedOut out;
    TermP badChild = t.node(ID_VID, {t.vid("y")});
    EXPECT_EQ(test::impossibleText([&] {
                  exportTerm(*t.node(DEC_INFIX, {badChild}, "LL"), out.stream());
              }),
              "unknown fixity");
    // An empty value is rejected like a wrong letter; there is no default direction.
    EXPECT_EQ(test::impossibleText([&] {
                  exportTerm(*t.node(DEC_INFIX, {t.vid("+")}, ""), out.stream());
              }),
              "unknown fixity");
    // Messages are compared exactly, and bindings word theirs differently from the infix
    // declaration, so the two texts must be kept apart.
    EXPECT_EQ(test::impossibleText([&] {
                  exportTerm(*t.node(BIND_IOP, {t.vid("+"), t.pvar("a"), t.pvar("b"), t.var("a")},
                                     "X"),
                             out.stream());
              }),
              "unknow fixity");
    EXPECT_EQ(test::impossibleText([&] {
                  exportTerm(*t.node(BIND_TIOP,
                                     {t.vid("+"), t.pvar("a"), t.pvar("b"), t.typeInt(), t.var("a")},
                                     "l"),
                             out.stream());
              }),
              "unknow fixity");
    // A composition promising an initial value it lacks fails without a message.
    EXPECT_EQ(test::impossibleText([&] {
                  exportTerm(*t.node(EXP_COMP, {t.atvar("f")}, "PO"), out.stream());
              }),
              "");
    // One stream served all the failures above, so none of them wrote debug text. A child visited
    // too early would have left its text here.
    EXPECT_EQ(out.text(), "");
    // With a known letter the printer goes on to the child, and a hole is accepted in place of the
    // operator's name.
    EXPECT_EQ(text(t.node(DEC_INFIX, {t.node(DOTS_D)}, "R")), "infixr " + kEmptyHole);
}

// The separator stands only between items: none for an empty list or a single item, and one for
// two.
TEST(Export, ListJoin) {
    Trees t;
    CapturedOut out;
    EXPECT_EQ(exportList(", ", {}, out.stream()), "");
    EXPECT_EQ(exportList(", ", {t.var("x")}, out.stream()), "x");
    EXPECT_EQ(exportList(" + ", {t.var("x"), t.var("y")}, out.stream()), "x + y");
}

}  // namespace
}  // namespace qx
