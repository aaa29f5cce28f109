// The maps built from a loaded library: the definition map, the type map
// from well-formedness lemmas and the declarations written from it.
#include <gtest/gtest.h>

#include <sstream>

#include "../common/test_sizes.h"
#include "base/bigstack.h"
#include "constraints/pp_ity.h"
#include "term_helpers.h"
#include "zarvo/library/constant_decls.h"
#include "zarvo/library/definition_map.h"
#include "zarvo/library/type_map.h"

using namespace qx;
using namespace qx::zarvo;
using namespace qx::zarvo::testing;

namespace {

// Expectations here do not stop the caller: on a parse failure the test is marked failed with the
// text shown, and whatever terms were read are still returned.
std::vector<zarvo_term> terms(const std::string& text) {
    ReadResult r = readText(text);
    EXPECT_EQ(r.failure, "") << text;
    EXPECT_FALSE(r.syntaxError) << text;
    return r.terms;
}

// Takes the first term of the text and ignores later ones. An empty result gives a term named none
// instead of indexing an empty vector, so a bad text shows up as a failed expectation and not as a
// crash.
zarvo_term term(const std::string& text) {
    auto ts = terms(text);
    return ts.empty() ? mk_zarvo_term("none", {}, {}) : ts[0];
}

// A null type is how the conversion reports that it has no result. Printing it as "-" lets the
// tables hold accepted and rejected types in one column of strings.
std::string text(const ItyP& t) {
    if (!t) return "-";
    TyvarNames none;
    return ppIty(*t, &none, FormatStyle::S0);
}

// A library of one object f whose only lemma states `statement`.
std::string libraryOf(const std::string& statement) {
    // The object's three subterms are the two sides of the definition and then the lemma list. The
    // list holds one lemma, f_wf, with the statement as its single unbound subterm, so a table row
    // can vary the statement while the library around it stays well formed.
    return "{lib:t}({f:t,1:o}({f:OPID}();{r:OPID}();{}({f_wf:OPID}(" + statement + "))))";
}

// Runs the walk and the printer together, so a statement is judged by the line it finally yields.
// The walk must write nothing of its own; a statement without a signature is no error and gives
// empty text.
std::string declsOf(const std::string& library) {
    std::ostringstream out, decls;
    constantTypeMap map = terms2typemap(terms(library), out);
    EXPECT_EQ(out.str(), "");
    printConstantDecls(map, decls);
    return decls.str();
}

// What the walk fails with, and what it wrote first.
std::string failureOf(const std::string& library, std::string* written = nullptr) {
    // Only Impossible is caught, so any other exception fails the test by itself. The start value
    // "(none)" marks a walk that finished, and the written text is copied after the catch so that
    // it is there on both paths.
    std::ostringstream out;
    std::string failure = "(none)";
    try {
        terms2typemap(terms(library), out);
    } catch (const Impossible& e) {
        failure = e.message;
    }
    if (written) *written = out.str();
    return failure;
}

const char* const kInt = "{int:OPID}()";
const char* const kBool = "{bool:OPID}()";

// These builders give term text, not terms, so they nest by plain concatenation and the result
// passes through the parser. In forall and fn the second subterm stands under a bound_id, which is
// how the text form puts a binder on a subterm.
std::string v(const std::string& x) { return "{variable:OPID," + x + ":v}()"; }
std::string forall(const std::string& domain, const std::string& x, const std::string& body) {
    return "{all:OPID}(" + domain + ";{bound_id:OPID," + x + ":v}(" + body + "))";
}
// The binder has no name, which marks a function type whose result does not depend on its
// argument. Chained calls give curried types: fn(a, fn(b, c)) takes a, then b.
std::string fn(const std::string& a, const std::string& b) {
    return "{function:OPID}(" + a + ";{bound_id:OPID,:v}(" + b + "))";
}
std::string member(const std::string& type, const std::string& t) { return "{member:OPID}(" + type + ";" + t + ")"; }
std::string applied(const std::string& f, const std::string& a) { return "{apply:OPID}(" + f + ";" + a + ")"; }

// Checks the conversion of one type at a time. nat and set have no exact counterpart, so they
// become the wider type only in positive position: nat gives Int with the flag true and no type
// with it false. One part without a type leaves the whole without one, as the union of int and nat
// shows.
TEST(TypeMap, ZarvoTypes) {
    struct Case {
        const char* type;
        // Handed on as the last argument of the conversion. It applies to the outermost type; the
        // conversion works out the polarity of the parts itself.
        bool positive;
        const char* expected;  // "-" for no type
    };
    // Shape counts as much as the name. Message with a parameter, int with a subterm and list over
    // a bound subterm all give no type, and eclass needs both its parameter and two bound names.
    // For the flip, take a function from nat to int: with the flag false its domain is read as
    // positive, so nat passes and the result is (Int) -> Int; with the flag true the domain is
    // negative and the type is refused.
    const Case cases[] = {
        {"{int:OPID}()", false, "Int"},
        {"{nat:OPID}()", true, "Int"},
        {"{nat:OPID}()", false, "-"},
        {"{bool:OPID}()", false, "Bool"},
        {"{atom:OPID}()", false, "Atom"},
        {"{Id:OPID}()", false, "Loc"},
        {"{Message:OPID}()", false, "Msg"},
        {"{Message:OPID,1:l}()", true, "-"},
        {"{int:OPID}({int:OPID}())", true, "-"},
        {"{universe:OPID,i:l}()", false, "Type"},
        {"{universe:OPID}({int:OPID}())", true, "-"},
        {"{list:OPID}({list:OPID}({int:OPID}()))", false, "((Int)List)List"},
        {"{list:OPID,a:b}({int:OPID}())", true, "-"},
        {"{list:OPID}({bound_id:OPID,x:v}({int:OPID}()))", true, "-"},
        {"{bag:OPID}({bool:OPID}())", false, "(Bool)Bag"},
        {"{deq:OPID}({variable:OPID,A:v}())", false, "('A)Deq"},
        {"{eclass:OPID,i:l}({es:OPID}();{bound_id:OPID,es:v,e:v}({Message:OPID}()))", false, "(Msg)Class"},
        {"{eclass:OPID}({es:OPID}();{bound_id:OPID,es:v,e:v}({Message:OPID}()))", false, "-"},
        {"{eclass:OPID,i:l}({es:OPID}();{bound_id:OPID,e:v}({Message:OPID}()))", false, "-"},
        {"{union:OPID}({int:OPID}();{bool:OPID}())", false, "Int + Bool"},
        {"{union:OPID}({int:OPID}();{nat:OPID}())", false, "-"},
        {"{product:OPID}({int:OPID}();{bound_id:OPID,:v}({bool:OPID}()))", false, "(Int) * (Bool)"},
        {"{product:OPID}({int:OPID}();{bound_id:OPID,x:v}({bool:OPID}()))", false, "-"},
        {"{product:OPID}({int:OPID}();{bool:OPID}())", false, "-"},
        // The domain of a function flips the polarity.
        {"{function:OPID}({nat:OPID}();{bound_id:OPID,:v}({int:OPID}()))", false, "(Int) -> Int"},
        {"{function:OPID}({nat:OPID}();{bound_id:OPID,:v}({int:OPID}()))", true, "-"},
        {"{function:OPID}({int:OPID}();{bound_id:OPID,:v}({nat:OPID}()))", false, "-"},
        {"{function:OPID}({function:OPID}({int:OPID}();{bound_id:OPID,:v}({bool:OPID}()));"
         "{bound_id:OPID,:v}({int:OPID}()))",
         true, "((Int) -> Bool) -> Int"},
        {"{set:OPID}({int:OPID}();{bound_id:OPID,x:v}({true:OPID}()))", true, "Int"},
        {"{set:OPID}({int:OPID}();{bound_id:OPID,x:v}({true:OPID}()))", false, "-"},
        {"{set:OPID}({int:OPID}();{true:OPID}())", true, "-"},
        {"{variable:OPID,A:v}()", true, "'A"},
        {"{variable:OPID,B:v}()", true, "-"},
        {"{variable:OPID,A:t}()", true, "-"},
        {"{real:OPID}()", true, "-"},
    };
    // A is the only type variable in scope. That is why variable A converts to 'A while variable
    // B, of the same shape, gives no type.
    const TypeVariableNames tv{"A"};
    for (const Case& c : cases) EXPECT_EQ(text(zarvoTypeToSurfaceType(term(c.type), tv, c.positive)), c.expected) << c.type;

    // The constructor flags of the types built.
    auto flag = [&](const char* type) {
        // Only for types known to convert to a constructor application: the pointer is
        // dereferenced without a test, and std::get throws if the variant holds something else.
        ItyP t = zarvoTypeToSurfaceType(term(type), tv, true);
        const auto& app = std::get<ItyConApp>(t->v);
        return std::get<ItyConNam>(app.con->v).eq;
    };
    // The printed text does not show this flag, so the table above cannot catch a wrong one. It is
    // set for int, list and union and clear for universe and deq.
    EXPECT_TRUE(flag("{int:OPID}()"));
    EXPECT_TRUE(flag("{list:OPID}({int:OPID}())"));
    EXPECT_TRUE(flag("{union:OPID}({int:OPID}();{bool:OPID}())"));
    EXPECT_FALSE(flag("{universe:OPID}()"));
    EXPECT_FALSE(flag("{deq:OPID}({int:OPID}())"));
}

// Follows a statement from its quantifiers down to the member term. Arguments written inside f's
// own term become named parameters of the constant, while arguments given through apply become
// arrows in its type: f(x) gives "constant f (x: Int)", but f applied to n gives "(Int) -> Bool".
TEST(TypeMap, Statements) {
    const std::string p = v("p"), n = v("n"), x = v("x"), y = v("y"), z = v("z");
    // A second-order argument: f binds y and z over so_apply of p to the same two names in the
    // same order. Only this form lets p be declared with named places of its own.
    const std::string so2 = "{f:OPID}({bound_id:OPID,y:v,z:v}({so_apply:OPID}(" + p + ";" + y + ";" + z + ")))";
    // Int to Bool to Bool. Matched with so2, the two arrows are taken off for y and z and the last
    // Bool is left as the result, hence p[y: Int; z: Bool]: Bool.
    const std::string pTwo = fn(kInt, fn(kBool, kBool));
    struct Case {
        std::string statement;
        std::string expected;  // the declaration line, "" for no signature
    };
    // Several rows are pairs that differ in one point. An uimplies below the quantifier is passed
    // over, but a quantifier below an uimplies gives no signature. A quantified nat is refused
    // since it becomes an argument type, yet a quantified function from nat is accepted, because
    // the polarity flips twice.
    const Case cases[] = {
        {member(kInt, "{f:OPID}()"), "constant f : Int ;;\n"},
        {member(kInt, "{f:t,x:v}()"), "constant f : Int ;;\n"},  // the head's kind and parameters are not read
        {member(kInt, "{g:OPID}()"), ""},
        {member("{nat:OPID}()", "{f:OPID}()"), "constant f : Int ;;\n"},
        {forall(kInt, "n", "{uimplies:OPID}({true:OPID}();" + member(kBool, applied("{f:OPID}()", n)) + ")"),
         "constant f : (Int) -> Bool ;;\n"},
        {"{uimplies:OPID}({true:OPID}();" + forall(kInt, "n", member(kBool, applied("{f:OPID}()", n))) + ")", ""},
        {forall("{nat:OPID}()", "n", member(kBool, applied("{f:OPID}()", n))), ""},
        {forall(fn("{nat:OPID}()", kBool), "p", member(kBool, "{f:OPID}(" + p + ")")),
         "constant f (p: (Int) -> Bool) : Bool ;;\n"},
        {forall(pTwo, "p", member(kBool, so2)), "constant f (p[y: Int; z: Bool]: Bool) : Bool ;;\n"},
        // so_apply naming the binders in another order, too few arrows.
        {forall(pTwo, "p",
             member(kBool, "{f:OPID}({bound_id:OPID,y:v,z:v}({so_apply:OPID}(" + p + ";" + z + ";" + y + ")))")),
         ""},
        {forall(fn(kInt, kBool), "p", member(kBool, so2)), ""},
        {forall(pTwo, "p", member(kBool, "{f:OPID}({bound_id:OPID,y:v,z:v}({other:OPID}(" + p + ";" + y + ";" + z + ")))")),
         ""},
        // Application arguments must be parameters.
        {member(kBool, applied("{f:OPID}()", "{natural_number:OPID,3:n}()")), ""},
        {forall(kInt, "n", member(kBool, applied("{f:OPID}()", v("m")))), ""},
        // A type variable is not an argument; the innermost binding counts.
        {"{uall:OPID}({universe:OPID}();{bound_id:OPID,A:v}(" + member(kBool, "{f:OPID}(" + v("A") + ")") + "))", ""},
        {forall(kInt, "x", forall(kBool, "x", member(kInt, "{f:OPID}(" + x + ")"))), "constant f (x: Bool) : Int ;;\n"},
        // Quantifiers of another shape.
        {"{all:OPID}(" + std::string(kInt) + ";{bound_id:OPID,a:v,b:v}(" + member(kInt, "{f:OPID}()") + "))", ""},
        {"{all:OPID}(" + std::string(kInt) + ")", ""},
        {"{uall:OPID}(" + std::string(kInt) + ";{bound_id:OPID,x:v}(" + member(kInt, "{f:OPID}(" + x + ")") + "))",
         "constant f (x: Int) : Int ;;\n"},
        {member(kInt, "{f:OPID}()") + "", "constant f : Int ;;\n"},
        {"{member:OPID}(" + std::string(kInt) + ")", ""},
    };
    // Each row is walked as a library of its own, so a refused statement cannot affect the next
    // row. The statement is shown on failure because rows have no names.
    for (const Case& c : cases) EXPECT_EQ(declsOf(libraryOf(c.statement)), c.expected) << c.statement;

    // A malformed variable among the so_apply arguments ends the whole walk,
    // unless a mismatch before it has ended the argument's reading.
    EXPECT_EQ(failureOf(libraryOf(forall(
                  fn(kInt, kBool), "p",
                  member(kBool, "{f:OPID}({bound_id:OPID,y:v}({so_apply:OPID}(" + p + ";{variable:OPID}())))")))),
              "dest_variable");
    // Here w stands where y is expected, so reading stops before the malformed variable is
    // reached. The statement then merely has no signature and the walk goes on.
    EXPECT_EQ(declsOf(libraryOf(forall(pTwo, "p",
                                    member(kBool, "{f:OPID}({bound_id:OPID,y:v,z:v}({so_apply:OPID}(" + p + ";" +
                                                      v("w") + ";{variable:OPID}())))")))),
              "");
}

// Separates three outcomes: objects passed over, objects entered in the map, and objects that end
// the walk with a failure.
TEST(TypeMap, LibraryWalk) {
    std::ostringstream out;
    EXPECT_TRUE(terms2typemap({}, out).empty());
    // An object with just the two sides of a definition has no lemma list and is left out of the
    // map altogether, unlike one whose list is there but empty.
    EXPECT_TRUE(terms2typemap(terms("{lib:t}({f:t,1:o}({a:OPID}();{b:OPID}()))"), out).empty());

    // An empty lemma list enters the name without a signature.
    constantTypeMap m = terms2typemap(terms("{lib:t}({f:t,1:o}({a:OPID}();{b:OPID}();{}()))"), out);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m["f"].size(), 1u);
    EXPECT_TRUE(m["f"][0].empty());

    // One list per top-level term, the earlier first; within a term the
    // first object of a name.
    const std::string i = member(kInt, "{f:OPID}()"), b = member(kBool, "{f:OPID}()");
    // Makes objects that are all named f, so the cases below differ only in their lemmas and in
    // which top-level term holds them.
    auto obj = [](const std::string& lemmas) { return "{f:t,1:o}({a:OPID}();{b:OPID}();{}(" + lemmas + "))"; };
    m = terms2typemap(terms("{lib:t}(" + obj("{w:OPID}(" + i + ");{w:OPID}(" + b + ")") + ";" + obj("{w:OPID}(" + b + ")") +
                            ") {lib:t}(" + obj("{w:OPID}(" + b + ")") + ")"),
                      out);
    // The first term has two objects named f, with the lemmas Int, Bool and then Bool alone. The
    // second is dropped, so the first list has two entries; the next top-level term adds a list of
    // its own with one.
    ASSERT_EQ(m["f"].size(), 2u);
    EXPECT_EQ(m["f"][0].size(), 2u);
    EXPECT_EQ(text(m["f"][0][0]->resultType), "Int");
    EXPECT_EQ(text(m["f"][0][1]->resultType), "Bool");
    EXPECT_EQ(m["f"][1].size(), 1u);
    // The same stream served every walk above, so this one check covers them all.
    EXPECT_EQ(out.str(), "");

    const std::string lemma = "{w:OPID}(" + i + ")";
    std::string written;
    // The library operator must have kind t and no parameters.
    EXPECT_EQ(failureOf("{lib:OPID}()"), "wrong format");
    EXPECT_EQ(failureOf("{lib:t,x:y}()"), "wrong format");
    // A binder around an object fails before anything is written, whereas an object that is itself
    // malformed is written out first.
    EXPECT_EQ(failureOf("{lib:t}({bound_id:OPID,x:v}(" + obj(lemma) + "))", &written), "wrong format");
    EXPECT_EQ(written, "");
    // A third subterm that is not a lemma list has its own message. The other shape errors here
    // share one.
    EXPECT_EQ(failureOf("{lib:t}({f:t,1:o}({a:OPID}();{b:OPID}();{c:OPID}()))"), "term2map:wf_lemmas");
    // A lemma must have no parameters and exactly one subterm, which binds nothing. These three
    // cases break one condition each.
    EXPECT_EQ(failureOf("{lib:t}(" + obj("{w:OPID,x:y}(" + i + ")") + ")"), "wrong format");
    EXPECT_EQ(failureOf("{lib:t}(" + obj("{w:OPID}(" + i + ";" + i + ")") + ")"), "wrong format");
    EXPECT_EQ(failureOf("{lib:t}(" + obj("{w:OPID}({bound_id:OPID,x:v}(" + i + "))") + ")"), "wrong format");
    // A malformed object after good ones is written out and fails the walk.
    EXPECT_EQ(failureOf("{lib:t}(" + obj(lemma) + ";{g:t,1:o,2:o}({a:OPID}();{b:OPID}()))", &written),
              "wrong format");
    // Only the failing object g is written, laid out over two lines; the good object f before it
    // is not.
    EXPECT_EQ(written, "{g:t,1:o,2:o}\n({a:OPID}();\n {b:OPID}())");
    // The parameter kind is compared by case: 1:O fails where 1:o is accepted.
    EXPECT_EQ(failureOf("{lib:t}({g:t,1:O}({a:OPID}();{b:OPID}()))", &written), "wrong format");
    EXPECT_EQ(failureOf("{lib:t}({g:t,1:o}({a:OPID}();{b:OPID}();{}();{d:OPID}()))"), "wrong format");
    EXPECT_EQ(failureOf("{lib:t}({g:t,1:o}({a:OPID}();{bound_id:OPID,x:v}({b:OPID}())))"), "wrong format");
}

// Builds signatures by hand, so the printer is tested without the parser or the walk.
TEST(ConstantDecls, Lines) {
    auto base = [](const char* name) {
        return mkItyCon(mkItySeqSeq({}, 0), mkItyConNam(name, true, 0));
    };
    constantSignature plain{{}, base("Int")};
    // One second-order and one first-order argument together, to show both separators: the places
    // inside the brackets and the arguments themselves are each parted by semicolons.
    constantSignature so{{signatureArg{base("Bool"), {{base("Int"), "y"}, {base("Bool"), "z"}}, "p"},
                          signatureArg{mkItyEtv("a", 0), {}, "x"}},
                         mkArrowIty(0, base("Int"), base("Bool"))};
    constantTypeMap map;
    // Entries without a signature are skipped and every other one gets its own line, so b yields
    // two lines, in list order.
    map["b"] = {{plain, std::nullopt}, {so}};
    map["a\\b"] = {{plain}};
    // This name and the next differ only by a backslash before the space, and the two together
    // yield a single line.
    map["a c"] = {{plain}};
    map["a\\ c"] = {{plain}};
    map["none"] = {{std::nullopt}, {}};
    map["B"] = {{plain}};
    std::ostringstream out;
    printConstantDecls(map, out);
    EXPECT_EQ(out.str(),
              "constant B : Int ;;\n"
              "constant a c : Int ;;\n"
              "constant a\\b : Int ;;\n"
              "constant b : Int ;;\n"
              "constant b (p[y: Int; z: Bool]: Bool; x: 'a) : (Int) -> Bool ;;\n");
}

// The definition map reports bad shapes as Fail, while the type map uses Impossible. The summary
// joins entries in map order, so one string shows both which names are present and which
// definition won.
TEST(DefinitionMap, Shapes) {
    auto summary = [](const std::string& library) {
        std::string s;
        try {
            for (const auto& [name, pair] : terms2map(terms(library)))
                s += name + "=" + pair.lhs.opname() + "," + pair.rhs.opname() + ";";
        } catch (const Fail& f) {
            s = "Fail " + f.message;
        }
        return s;
    };
    EXPECT_EQ(terms2map({}).size(), 0u);
    struct Case {
        const char* library;
        const char* expected;
    };
    // Of two objects with one name the first wins inside a term, but a later term replaces an
    // earlier one: f=l1,r1 in the first case and f=l2,r2 in the second. The third subterm must be
    // present for an entry, yet its content is not checked. A malformed object in a later term
    // loses the entries already made.
    const Case cases[] = {
        {"{lib:t}() {lib2:t}()", ""},
        {"{lib:t}({f:t,1:o}({l:OPID}();{r:OPID}()))", ""},
        {"{lib:t}({f:t,anything:o}({l:OPID}();{r:OPID}();{x:OPID}()))", "f=l,r;"},
        {"{lib:t}({f:t,1:o}({l1:OPID}();{r1:OPID}();{}());{f:t,2:o}({l2:OPID}();{r2:OPID}();{}()))", "f=l1,r1;"},
        {"{lib:t}({f:t,1:o}({l1:OPID}();{r1:OPID}();{}())) {lib:t}({f:t,1:o}({l2:OPID}();{r2:OPID}();{}()))",
         "f=l2,r2;"},
        {"{lib:t}({g:t,1:o}({l1:OPID}();{r1:OPID}();{}())) {lib:t}({f:t,1:o}({l2:OPID}();{r2:OPID}();{}()))"
         " {lib:t}({f:t,1:o}({l3:OPID}();{r3:OPID}();{}()))",
         "f=l3,r3;g=l1,r1;"},
        {"{lib:OPID}()", "Fail wrong format"},
        {"{lib:t,1:o}()", "Fail wrong format"},
        {"{lib:t}({bound_id:OPID,x:v}({f:t,1:o}({l:OPID}();{r:OPID}())))", "Fail wrong format"},
        {"{lib:t}({f:OPID,1:o}({l:OPID}();{r:OPID}()))", "Fail wrong format"},
        {"{lib:t}({f:t,1:O}({l:OPID}();{r:OPID}()))", "Fail wrong format"},
        {"{lib:t}({f:t,1:o,2:o}({l:OPID}();{r:OPID}()))", "Fail wrong format"},
        {"{lib:t}({f:t,1:o}({l:OPID}()))", "Fail wrong format"},
        {"{lib:t}({f:t,1:o}({l:OPID}();{r:OPID}();{}())) {lib:t}({f:t,1:o}({a:OPID}();{b:OPID}();{c:OPID}();{d:OPID}()))",
         "Fail wrong format"},
        {"{lib:t}({f:t,1:o}({l:OPID}();{bound_id:OPID,x:v}({r:OPID}())))", "Fail wrong format"},
    };
    for (const Case& c : cases) EXPECT_EQ(summary(c.library), c.expected) << c.library;
}

// Deep types and long quantifier chains, on the program's large stack.
TEST(TypeMap, DeepAndLong) {
    int status = runWithLargeStack([] {
        const int depth = test::sized(200000, 20000);
        zarvo_term t = mk_zarvo_term("int", {}, {});
        // Wraps from the inside out, so building the term needs no recursion whatever the depth.
        for (int i = 0; i < depth; ++i) t = mk_zarvo_term("list", {}, {plainBterm(t)});
        ItyP ity = zarvoTypeToSurfaceType(t, {}, true);
        std::string s = text(ity);
        // Int gives three characters and each level adds six, an opening parenthesis and ")List".
        // One level gives (Int)List, which is nine.
        EXPECT_EQ(s.size(), 3 + size_t(depth) * 6);

        // f over 100,000 first-order arguments.
        const int n = test::sized(100000, 10000);
        std::vector<zarvo_bterm> args;
        for (int i = 0; i < n; ++i) args.push_back(plainBterm(mk_zarvo_variable_term("x" + std::to_string(i))));
        zarvo_term stmt = mk_zarvo_term("member", {}, {plainBterm(mk_zarvo_term("int", {}, {})),
                                                       plainBterm(mk_zarvo_term("f", {}, std::move(args)))});
        // Counts down so that x0 ends up as the outermost quantifier and the order of binding
        // matches the order of f's arguments.
        for (int i = n; i-- > 0;)
            stmt = mk_zarvo_term("all", {}, {plainBterm(mk_zarvo_term("bool", {}, {})),
                                             zarvo_bterm{stmt, {"x" + std::to_string(i)}}});
        zarvo_term lemma = mk_zarvo_term("f_wf", {}, {plainBterm(stmt)});
        zarvo_operator objectOp{{zarvo_parameter{"o", "1"}}, zarvo_opid{"t", "f"}};
        // Built directly instead of from text; the lemma list is the third subterm and has the
        // operator name !wf.
        zarvo_term object = mk_zarvo_term_op(objectOp,
                                             {plainBterm(mk_zarvo_term("l", {}, {})), plainBterm(mk_zarvo_term("r", {}, {})),
                                              plainBterm(mk_zarvo_term("!wf", {}, {plainBterm(lemma)}))});
        zarvo_term lib = mk_zarvo_term_op(zarvo_operator{{}, zarvo_opid{"t", "lib"}}, {plainBterm(object)});
        std::ostringstream out;
        constantTypeMap m = terms2typemap({lib}, out);
        // The count shows that no argument was lost, and the last name that the order was kept.
        EXPECT_EQ(m["f"][0][0]->signatureArgs.size(), size_t(n));
        EXPECT_EQ(m["f"][0][0]->signatureArgs[n - 1].name, "x" + std::to_string(n - 1));
        return 0;
    });
    EXPECT_EQ(status, 0);
}

}  // namespace
