// The translation on hand-built trees: forms the fixture programs cannot
// reach yet, the order in which fresh names are drawn, failures and dumps.
#include <gtest/gtest.h>

#include "simplify/fresh_names.h"
#include "translate/deciders.h"
#include "translate/fresh.h"
#include "translate/types.h"
#include "unit_helpers.h"

using namespace qx;
using test::HandContext;
using test::con;

namespace {

// Expected results are put together as text and not as terms, so the comparisons also fix how the
// writer spells a parameter: name, colon, kind.
std::string V(const std::string& x) { return "{variable:OPID," + x + ":v}()"; }
std::string N(int n) { return "{natural_number:OPID," + std::to_string(n) + ":n}()"; }

// The stream runs za to zz (26 names), then zza to zzz (26 more), then zzza. With za taken, got[i]
// is name i + 2 of the stream counted from one, so got[24] is the 26th, zz, and got[51] the 53rd,
// zzza.
TEST(TranslateNames, StreamOrderSkipsUsedNamesAndConsumesRejectedOnes) {
    HandContext h({"za"});
    std::vector<std::string> got;
    for (int i = 0; i < 60; ++i) got.push_back(tr::newId(h.cells.freshNames));
    EXPECT_EQ(got[0], "zb");  // za is the program's
    EXPECT_EQ(got[24], "zz");
    EXPECT_EQ(got[25], "zza");
    EXPECT_EQ(got[51], "zzza");  // the 53rd name of the stream

    // Translating a plain variable draws nothing, even for a name that starts like the stream's
    // own: the next name is still za.
    HandContext fresh;
    EXPECT_EQ(fresh.tr(fresh.t.var("z")), V("z"));
    std::vector<std::string> first;
    for (int i = 0; i < 53; ++i) first.push_back(tr::newId(fresh.cells.freshNames));
    EXPECT_EQ(first[0], "za");
    EXPECT_EQ(first[25], "zz");
    EXPECT_EQ(first[26], "zza");
    EXPECT_EQ(first[52], "zzza");

    // A name freshId hands out is never handed out again; one it rejects is gone.
    HandContext f;
    // The wanted x is in the set to avoid, so the stream is asked: za is in the set too and is
    // dropped, zb is accepted. The next draw gives zc, so za did not go back to the stream.
    EXPECT_EQ(freshId(f.cells.freshNames, "x", VidSet{"x", "za"}), "zb");
    EXPECT_EQ(tr::newId(f.cells.freshNames), "zc");

    FreshNameCells unset;
    EXPECT_EQ(test::impossibleText([&] { tr::newId(unset); }), "the id stream is not set yet");
}

// An identifier k standing for an operator whose one position prefers the
// operator's own name: every use draws the next name of the stream.
struct Drawing : HandContext {
    // The head is called k as well, so the preferred name k cannot serve as the binder and a
    // stream name takes its place.
    Drawing() { ctx.constantArities["k"] = tr::OperatorEntry{{tr::ArgPosition{{}, "k"}}, "k"}; }
    // The text expected for a bare k whose missing argument was given the name z: a lambda over z
    // around k applied to z.
    std::string K(const std::string& z) { return "{lambda:OPID}({bound_id:OPID," + z + ":v}({k:OPID}(" + V(z) + ")))"; }
};

// The drawn names show the order of translation: the k that carries za was translated first, the
// one with zb second. Each block makes its own Drawing, so each starts again at za.
TEST(TranslateNames, OrderOfDrawingInEachForm) {
    {   // bag elements last first
        // The first element stands outermost but carries zb, because the last element was
        // translated before it and took za.
        Drawing d;
        EXPECT_EQ(d.tr(d.exp(ATEXP_BAG, {d.t.var("k"), d.t.var("k")})),
                  "{cons-bag:OPID}(" + d.K("zb") + ";{cons-bag:OPID}(" + d.K("za") + ";{empty-bag:OPID}()))");
    }
    {   // arguments before the head; then the missing argument's name
        Drawing d;
        // op2 has two positions and gets one argument. The argument k draws za, and only then is
        // the absent second argument named; it becomes zb from the stream, not the position's own
        // b.
        d.ctx.constantArities["op2"] = tr::OperatorEntry{{tr::ArgPosition{{}, "a"}, tr::ArgPosition{{}, "b"}}, "o"};
        EXPECT_EQ(d.tr(d.t.app(d.t.var("op2"), d.t.var("k"))),
                  "{lambda:OPID}({bound_id:OPID,zb:v}({o:OPID}(" + d.K("za") + ";" + V("zb") + ")))");
    }
    {   // message rules last first, after the wildcard's body and its "_"
        // Three rules, three bodies: the wildcard's body takes za, the rule for b takes zb and the
        // rule for a takes zc, although the tests appear in source order in the result.
        Drawing d;
        TermP p1 = d.t.node(CASEPAT_MSG, {d.atoms("a"), d.t.pvar("v")});
        TermP p2 = d.t.node(CASEPAT_MSG, {d.atoms("b"), d.t.pvar("w")});
        // The test for a message rule compares the type as well as the header, and that type is
        // looked up by pattern node, so it has to be entered for both patterns.
        d.typeOf(p1, test::tInt());
        d.typeOf(p2, test::tBool());
        std::string r = d.tr(d.caseOf(d.t.var("m"), {d.rule(p1, d.t.var("k")), d.rule(p2, d.t.var("k")),
                                                      d.plainRule(d.wild(), d.t.var("k"))}));
        const std::string hdr = "{msg-header:OPID}(" + V("m") + ")";
        // The condition of one rule: the header equals the one-token list and the message has the
        // type of the pattern.
        auto test = [&](const std::string& a, const std::string& ty) {
            return "{band:OPID}({name_eq:OPID}(" + hdr + ";{cons:OPID}({token:OPID," + a + ":t}();{nil:OPID}()));" +
                   "{msg-has-type:OPID}(" + V("m") + ";" + ty + "))";
        };
        // The nested conditionals choose a function, and the message body is applied to the
        // outcome once, outside them. The wildcard's function therefore needs a binder too, the
        // unused "_".
        EXPECT_EQ(r, "{apply:OPID}({ifthenelse:OPID}(" + test("a", "{int:OPID}()") +
                         ";{lambda:OPID}({bound_id:OPID,v:v}(" + d.K("zc") + "));{ifthenelse:OPID}(" +
                         test("b", "{bool:OPID}()") + ";{lambda:OPID}({bound_id:OPID,w:v}(" + d.K("zb") +
                         "));{lambda:OPID}({bound_id:OPID,_:v}(" + d.K("za") + "))));{msg-body:OPID}(" + V("m") + "))");
    }
    {   // the list form's r after both bodies
        // The cons rule is written first, yet the nil body gets za and the cons body zb, so source
        // order does not matter here. The third binder of the cons branch is drawn last, as zc,
        // and is present even though the body does not use it.
        Drawing d;
        TermP nilRule = d.plainRule(d.t.pvar("nil"), d.t.var("k"));
        TermP consRule = d.plainRule(d.t.node(PAT_CONS, {d.t.pvar("h"), d.t.pvar("t")}), d.t.var("k"));
        EXPECT_EQ(d.tr(d.caseOf(d.t.var("l"), {consRule, nilRule})),
                  "{list_ind:OPID}(" + V("l") + ";" + d.K("za") + ";{bound_id:OPID,h:v,t:v,zc:v}(" + d.K("zb") + "))");
    }
    {   // a scrutinee that is no variable is named before any rule body
        // The scrutinee is itself a k and draws za. The result is then bound to zb by a lambda
        // applied to it, so the size test and bag-only both refer to one variable instead of
        // repeating the whole term.
        Drawing d;
        TermP one = d.rule(d.t.node(CASEPAT_ONEBAG, {d.t.pvar("y")}), d.t.var("y"));
        std::string r = d.tr(d.caseOf(d.t.var("k"), {one, d.plainRule(d.wild(), d.num("0"))}));
        EXPECT_EQ(r, "{apply:OPID}({lambda:OPID}({bound_id:OPID,zb:v}({ifthenelse:OPID}({eq_int:OPID}({bag-size:OPID}(" +
                         V("zb") + ");" + N(1) + ");{apply:OPID}({lambda:OPID}({bound_id:OPID,y:v}(" + V("y") +
                         "));{bag-only:OPID}(" + V("zb") + "));" + N(0) + ")));" + d.K("za") + ")");
    }
    {   // a bag decider: x and y, then the outer one's names from the stream
        // The inner decider is made first and gets the preferred x and y. The outer one encloses
        // those names, so its own binders come from the stream as za and zb.
        HandContext h;
        zarvo::zarvo_term dq = tr::toDeq(h.ctx, con("Bag", {con("Bag", {test::tInt()})}));
        const std::string inner = "{lambda:OPID}({bound_id:OPID,x:v}({lambda:OPID}({bound_id:OPID,y:v}({bag-eq:OPID}({int-deq:OPID}();" +
                                  V("x") + ";" + V("y") + ")))))";
        EXPECT_EQ(test::asciiLine(dq), "{lambda:OPID}({bound_id:OPID,za:v}({lambda:OPID}({bound_id:OPID,zb:v}({bag-eq:OPID}(" +
                                           inner + ";" + V("za") + ";" + V("zb") + ")))))");
    }
}

// With three argument classes the composition goes through rec-comb: a function from an index to
// its class, a function that combines the values, and one for the initial value. The preferred
// binder names are kept unless an enclosed term uses them.
TEST(TranslateNames, CompositionNamesItsBinders) {
    HandContext h;
    // F, three argument classes and a bag as initial value: l, then n, w, s, loc.
    TermP comp = h.t.node(EXP_COMP, {h.t.var("f"), h.t.var("a"), h.t.var("b"), h.t.var("c"), h.exp(ATEXP_BAG, {})}, "PO");
    // The classes' values are reached by index through w, so f is applied to loc, then to w 0, w 1
    // and w 2; the state s is added last, outside this text.
    std::string w = "{apply:OPID}(" + V("w") + ";";
    std::string body = "{apply:OPID}({apply:OPID}({apply:OPID}({apply:OPID}(" + V("f") + ";" + V("loc") + ");" + w + N(0) +
                       "));" + w + N(1) + "));" + w + N(2) + "))";
    std::string g = "{lambda:OPID}({bound_id:OPID,loc:v}({lambda:OPID}({bound_id:OPID,w:v}({lambda:OPID}({bound_id:OPID,s:v}({apply:OPID}(" +
                    body + ";" + V("s") + ")))))))";
    std::string list = "{cons:OPID}(" + V("a") + ";{cons:OPID}(" + V("b") + ";{cons:OPID}(" + V("c") + ";{nil:OPID}())))";
    // The argument classes are packed into one list, and select picks the class for index n. The
    // order in the list has to match the indices used in the body above.
    std::string sel = "{lambda:OPID}({bound_id:OPID,n:v}({select:OPID}(" + V("n") + ";" + list + ")))";
    EXPECT_EQ(h.tr(comp), "{rec-comb:OPID}(" + sel + ";" + g + ";{lambda:OPID}({bound_id:OPID,l:v}({empty-bag:OPID}())))");

    // A name of the enclosed terms pushes each binder onto the stream.
    HandContext k;
    // The four operands bear the very names the binders prefer. Binders are drawn in the order n,
    // w, s, loc, giving za, zb, zc and zd, while loc is the outermost of the three nested lambdas;
    // hence the sequence zd, zb, zc expected below.
    TermP c2 = k.t.node(EXP_COMP, {k.t.var("n"), k.t.var("w"), k.t.var("s"), k.t.var("loc")}, "FC");
    std::string r = k.tr(c2);
    EXPECT_NE(r.find("{bound_id:OPID,za:v}({select:OPID}"), std::string::npos) << r;
    // The letter F wraps the function in a lifting. With C it is the concat form, and beyond two
    // classes the general one that carries the count, here 3.
    EXPECT_NE(r.find("{concat-lifting-loc-gen:OPID}(" + N(3) + ";" + V("n") + ")"), std::string::npos) << r;
    EXPECT_NE(r.find("{bound_id:OPID,zd:v}({lambda:OPID}({bound_id:OPID,zb:v}({lambda:OPID}({bound_id:OPID,zc:v}"),
              std::string::npos) << r;
}

// The ASCII text of op(a1; ...; an), each ai a plain subterm.
std::string O(const std::string& op, const std::vector<std::string>& subs) {
    std::string s = "{" + op + ":OPID}(";
    // The separator goes before each subterm but the first, so an empty list gives the bare "()"
    // that the writer prints for a leaf.
    for (size_t i = 0; i < subs.size(); ++i) s += (i ? ";" : "") + subs[i];
    return s + ")";
}

// The number at the end of the outer operator is the count of argument classes. A lifting counts
// one more when P is given, for the previous state: FP with one class gives lifting-loc-2, OPF
// with two gives lifting-loc-3. F alone with no class gives lifting-loc-0.
TEST(TranslateForms, CompositionsOfUpToTwoClasses) {
    const std::string F = V("f"), A = V("a"), B = V("b"), I = V("i");
    struct Case {
        // Read as a set of flags, not as a sequence: OPF is handled like FPO. Without F the
        // function goes in as it is, as the C and P cases show.
        const char* letters;
        int args;
        // Whether an initial value is among the children. PO without one falls back to the plain
        // rec-combined form, with no "opt" in its name.
        bool init;
        std::string expected;
    } cases[] = {
        {"", 0, false, O("simple-loc-comb-0", {F})},
        {"", 1, false, O("simple-loc-comb-1", {F, A})},
        {"FC", 2, false, O("simple-loc-comb-2", {O("concat-lifting-loc-2", {F}), A, B})},
        {"FP", 1, false, O("rec-combined-loc-class-1", {O("lifting-loc-2", {F}), A})},
        {"FPO", 1, true, O("rec-combined-loc-class-opt-1", {O("lifting-loc-2", {F}), I, A})},
        {"OPF", 2, true, O("rec-combined-loc-class-opt-2", {O("lifting-loc-3", {F}), I, A, B})},
        {"P", 0, false, O("rec-combined-loc-class-0", {F})},
        {"FP", 0, false, O("rec-combined-loc-class-0", {O("lifting-loc-1", {F})})},
        {"PO", 0, false, O("rec-combined-loc-class-0", {F})},
        {"C", 1, false, O("simple-loc-comb-1", {F, A})},
        {"F", 0, false, O("simple-loc-comb-0", {O("lifting-loc-0", {F})})},
    };
    for (const Case& c : cases) {
        HandContext h;
        // The initial value is the last child of the node, although the expected term has it right
        // after the function and before the classes.
        TermList ch{h.t.var("f")};
        if (c.args >= 1) ch.push_back(h.t.var("a"));
        if (c.args >= 2) ch.push_back(h.t.var("b"));
        if (c.init) ch.push_back(h.t.var("i"));
        EXPECT_EQ(h.tr(h.t.node(EXP_COMP, ch, c.letters)), c.expected) << c.letters;
    }
}

TEST(TranslateForms, MessagesHeadersAndClassForms) {
    HandContext h;
    // A run of several backquotes still separates just two tokens: the expected list holds a and b
    // and no empty token between them.
    TermP msg = h.t.node(ATEXP_MSG, {h.atoms("a```b"), h.num("5")});
    h.typeOf(msg, test::tInt());
    EXPECT_EQ(h.tr(h.t.node(EXP_ATEXP, {msg})),
              "{make-Msg:OPID}({cons:OPID}({token:OPID,a:t}();{cons:OPID}({token:OPID,b:t}();{nil:OPID}()));{int:OPID}();" + N(5) + ")");
    // The message type has to be entered for the node beforehand; without it the translation stops
    // with a failure. The case after this one has no type either, yet ends in a different failure,
    // so the header is looked at before the type.
    TermP untyped = h.t.node(ATEXP_MSG, {h.atoms(""), h.num("5")});
    EXPECT_EQ(h.tr(untyped), "Impossible \"We should have generated a type for this message\"");
    EXPECT_EQ(h.tr(h.t.node(ATEXP_MSG, {h.t.node(ATOMS_LIST, {}, "a"), h.num("5")})), "Impossible \"\"");

    // Header lists are nested: an outer list with one inner token list per header. Without headers
    // the outer list is just nil, as the next check shows.
    TermP base = h.t.node(ATEXP_ABASE, {h.t.node(ATOMSL_S, {h.atoms("a"), h.atoms("c")}), h.t.var("l")});
    EXPECT_EQ(h.tr(base), "{base-locs-headers:OPID}({cons:OPID}({cons:OPID}({token:OPID,a:t}();{nil:OPID}());{cons:OPID}({cons:OPID}({token:OPID,c:t}();{nil:OPID}());{nil:OPID}()));" + V("l") + ")");
    EXPECT_EQ(h.tr(h.t.node(ATEXP_ABASE, {h.t.node(ATOMSL_S), h.t.var("l")})),
              "{base-locs-headers:OPID}({nil:OPID}();" + V("l") + ")");

    EXPECT_EQ(h.tr(h.exp(ATEXP_PRIOR, {h.exp(ATEXP_ONCE, {h.exp(ATEXP_SENDOC, {h.exp(ATEXP_ONLOC, {h.t.var("c")})})})})),
              "{primed-class:OPID}({once-class:OPID}({send-once-loc-class:OPID}({on-loc-class:OPID}(" + V("c") + "))))");
    EXPECT_EQ(h.tr(h.exp(ATEXP_MINUS, {h.exp(ATEXP_MINUS, {h.t.var("x")})})), "{minus:OPID}({minus:OPID}(" + V("x") + "))");
    // A "?" whose left side is a prior expression merges the two into primed-class-opt over the
    // bare class c. With another left side it becomes class-opt, checked next.
    TermP prior = h.t.node(EXP_OP, {h.exp(ATEXP_PRIOR, {h.t.var("c")}), h.num("0")}, "?");
    EXPECT_EQ(h.tr(prior), "{primed-class-opt:OPID}(" + V("c") + ";" + N(0) + ")");
    EXPECT_EQ(h.tr(h.t.node(EXP_OP, {h.t.var("c"), h.t.var("d")}, "?")), "{class-opt:OPID}(" + V("c") + ";" + V("d") + ")");
    EXPECT_EQ(h.tr(h.t.node(EXP_OP, {h.t.var("c"), h.t.var("d")}, "??")), "{class-opt-class:OPID}(" + V("c") + ";" + V("d") + ")");
    EXPECT_EQ(h.tr(h.t.node(EXP_OP, {h.t.var("c"), h.t.var("d")}, "until")), "{until-class:OPID}(" + V("c") + ";" + V("d") + ")");
    EXPECT_EQ(h.tr(h.t.node(EXP_OP, {h.t.var("c"), h.t.var("d")}, "||")), "{parallel-class:OPID}(" + V("c") + ";" + V("d") + ")");
    EXPECT_EQ(h.tr(h.t.node(EXP_OP, {h.t.var("c"), h.t.var("d")}, "@")), "{class-at:OPID}(" + V("c") + ";" + V("d") + ")");
    // Two kinds of failure for an infix operator: == ends as Unimplemented, whereas a constant
    // such as inl is refused as Impossible because it may not stand between operands.
    EXPECT_EQ(h.tr(h.t.node(EXP_OP, {h.t.var("c"), h.t.var("d")}, "==")), "Unimplemented \"\"");
    EXPECT_EQ(h.tr(h.t.node(EXP_OP, {h.t.var("c"), h.t.var("d")}, "inl")),
              "Impossible \"a constant or a parameter cannot be infix\"");
    // The pattern is a variable inside parentheses; the wrappers are looked through and x becomes
    // the binder of the second subterm.
    TermP bind = h.t.node(EXP_BINDING, {h.t.var("c"), h.t.node(PAT_ATPAT, {h.t.node(ATPAT_PAREN, {h.t.pvar("x")})}), h.t.var("x")});
    EXPECT_EQ(h.tr(bind), "{bind-class:OPID}(" + V("c") + ";{bound_id:OPID,x:v}(" + V("x") + "))");
    // Reading the output also empties it. This call drops whatever the checks above left there, so
    // that the next reading holds only the dump of the wildcard pattern.
    h.printed();
    TermP w = h.wild();
    EXPECT_EQ(h.tr(h.t.node(EXP_BINDING, {h.t.var("c"), w, h.t.var("x")})),
              "Impossible \"this term should have been transformed\"");
    EXPECT_EQ(h.printed(), toString_term(*w) + "\n");
}

TEST(TranslateForms, IdentifiersOfOperatorsDefinitionsAndParameters) {
    HandContext h;
    // Two positions with one base name: the second avoids the first's.
    h.ctx.constantArities["two"] = tr::OperatorEntry{{tr::ArgPosition{{}, "x"}, tr::ArgPosition{{"y"}, "x"}}, "foo"};
    EXPECT_EQ(h.tr(h.t.var("two")), "{lambda:OPID}({bound_id:OPID,x:v}({lambda:OPID}({bound_id:OPID,za:v}({foo:OPID}(" + V("x") +
                                        ";{bound_id:OPID,y:v}({apply:OPID}(" + V("za") + ";" + V("y") + ")))))))");
    h.ctx.constantArities["c0"] = tr::OperatorEntry{{}, "cee"};
    EXPECT_EQ(h.tr(h.t.var("c0")), "{cee:OPID}()");
    // p is now both a declared parameter and a constant. It comes out as a variable, and
    // usedParameters stays empty, which lets the check after d expect exactly p and q.
    h.ctx.declaredParameters.insert("p");
    h.ctx.constantArities["p"] = tr::OperatorEntry{{}, "p"};
    EXPECT_EQ(h.tr(h.t.var("p")), V("p"));
    EXPECT_TRUE(h.ctx.usedParameters.empty());
    // A definition made over parameters is written as an operator with these parameters as its
    // subterms, and using it marks them as used. The prefix goes in front of the name and the
    // object id becomes a parameter of the operator.
    h.ctx.userDefinitions["d"] = {"p", "q"};
    h.ctx.namePrefix = "pre_";
    h.ctx.objectId = "OBJ";
    EXPECT_EQ(h.tr(h.t.var("d")), "{pre_d:OPID,OBJ:o}(" + V("p") + ";" + V("q") + ")");
    EXPECT_EQ(h.ctx.usedParameters, (VidSet{"p", "q"}));
    // Fitting arguments to the binders of an operator's positions.
    h.ctx.constantArities["b1"] = tr::OperatorEntry{{tr::ArgPosition{{"v"}, "f"}}, "bee"};
    // b1 binds one variable in its position. Of the two nested lambdas the outer one is taken
    // apart, its x serving as that binder, and the inner one stays a lambda. The parentheses
    // around the argument do not get in the way.
    TermP lam2 = h.t.node(EXP_ATEXP, {h.t.paren(h.t.lam(h.t.pvar("x"), h.t.lam(h.t.pvar("y"), h.t.var("x"))))});
    EXPECT_EQ(h.tr(h.t.app(h.t.var("b1"), lam2)),
              "{bee:OPID}({bound_id:OPID,x:v}({lambda:OPID}({bound_id:OPID,y:v}(" + V("x") + "))))");
    // The argument g is no lambda, so it is applied to a new bound name. That name is zb because
    // the operator "two" took za from the same stream earlier in this test.
    EXPECT_EQ(h.tr(h.t.app(h.t.var("b1"), h.t.var("g"))), "{bee:OPID}({bound_id:OPID,zb:v}({apply:OPID}(" + V("g") + ";" + V("zb") + ")))");
    // c0 has no positions, so both arguments are left over and become ordinary applications around
    // the finished operator term.
    EXPECT_EQ(h.tr(h.t.app(h.t.app(h.t.var("c0"), h.t.var("a")), h.t.var("b"))),
              "{apply:OPID}({apply:OPID}({cee:OPID}();" + V("a") + ");" + V("b") + ")");
    // The equality operator as a value.
    TermP eq = h.t.var("=");
    // The type is entered on the inner identifier node, not on the expression around it. It is the
    // type of the elements compared, from which the decider is built.
    h.typeOf(eq->children[0]->children[0], con("List", {test::tInt()}));
    EXPECT_EQ(h.tr(eq), "{list-deq:OPID}({int-deq:OPID}())");
    EXPECT_EQ(h.tr(h.t.var("=")), "Impossible \"We shoud have generated a type for this equality\"");
    // This numeral is one above the largest signed 32-bit value, 2147483647. Only the beginning of
    // the failure text is compared.
    EXPECT_EQ(h.tr(h.num("2147483648")).rfind("other", 0), 0u);
    EXPECT_EQ(h.tr(h.num("~5")), "{minus:OPID}(" + N(5) + ")");
    EXPECT_EQ(h.tr(h.num("x1")), "Impossible \"wrong term format\"");
    EXPECT_EQ(h.tr(h.atom("ab")), "{token:OPID,ab:t}()");
}

TEST(TranslateForms, OverloadedConstantTakesTheChosenAlternativesName) {
    HandContext h;
    h.ctx.constantArities["plus"] = tr::OperatorEntry{{}, "plus-op"};
    // Sets up one use of plus the way the solver leaves it: the identifier's label leads to the
    // overload entry 7 and to a choice variable, and the chosen index picks a name from the entry.
    // Adding the label to the variable's number gives each use its own.
    auto use = [&](std::vector<std::optional<std::string>> names, std::vector<int32_t> chosen) {
        TermP e = h.t.var("plus");
        const int32_t label = e->children[0]->children[0]->label;
        h.maps->labOr[label] = {7, 8 + label};
        h.maps->oveEnv[7] = std::move(names);
        h.maps->uni.orvarMap[8 + label] = OrChoice{LabelSet(), std::move(chosen)};
        return h.tr(e);
    };
    // Index 1 picks the second name. The default plus-op remains when the chosen alternative has
    // no name, when two alternatives are still open, and when the index lies outside the list at
    // either end (3 or -1 with one name).
    EXPECT_EQ(use({"int-plus", "real-plus"}, {1}), "{real-plus:OPID}()");
    EXPECT_EQ(use({"int-plus", std::nullopt}, {1}), "{plus-op:OPID}()");
    EXPECT_EQ(use({"int-plus", "real-plus"}, {0, 1}), "{plus-op:OPID}()");
    EXPECT_EQ(use({"int-plus"}, {3}), "{plus-op:OPID}()");
    EXPECT_EQ(use({"int-plus"}, {-1}), "{plus-op:OPID}()");
    // This node has a label of its own that was never entered in labOr, so there is no choice to
    // look up and the default name is used.
    EXPECT_EQ(h.tr(h.t.var("plus")), "{plus-op:OPID}()");
}

// Some failures first print the offending tree and others print nothing. The order of the checks
// matters, because every reading of the output covers all that was written since the reading
// before.
TEST(TranslateForms, DispatchFailuresAndDumps) {
    HandContext h;
    EXPECT_EQ(h.tr(h.exp(ATEXP_ANY, {h.t.var("x")})), "Impossible \"cannot convert an any term\"");
    EXPECT_EQ(h.tr(h.exp(ATEXP_LIST, {})), "Impossible \"this term should have been transformed\"");
    EXPECT_EQ(h.tr(h.exp(ATEXP_TUPLE, {h.t.var("x")})), "Impossible \"this term should have been transformed\"");
    EXPECT_EQ(h.tr(h.exp(ATEXP_GET, {h.atoms("a")})), "Unimplemented \"\"");
    EXPECT_EQ(h.tr(h.t.node(SCON_REAL, {}, "1.5")), "Unimplemented \"\"");
    // None of the failures above writes a dump.
    EXPECT_EQ(h.printed(), "");
    // A conditional with two children instead of three. Its dump is the whole node, with no line
    // break after it.
    TermP ite = h.t.node(EXP_ITE, {h.t.var("b"), h.t.var("c")});
    EXPECT_EQ(h.tr(ite), "Impossible \"wrong term format\"");
    EXPECT_EQ(h.printed(), toString_term(*ite));
    // A lambda over a wildcard pattern prints only the pattern, not the lambda, after a line of
    // its own.
    TermP lam = h.t.lam(h.wild(), h.t.var("x"));
    EXPECT_EQ(h.tr(lam), "Impossible \"\"");
    EXPECT_EQ(h.printed(), "4\n" + toString_term(*lam->children[0]));
    // f has no parameters and its body is a number, so there is no function to recurse through.
    // What is printed is the body alone, the third child of the binding.
    TermP rec = h.t.node(EXP_LETR, {h.t.bindDec("f", {}, h.num("3")), h.t.var("f")});
    EXPECT_EQ(h.tr(rec), "Impossible \"recursive definition is not a function\"");
    EXPECT_EQ(h.printed(), toString_term(*rec->children[0]->children[2]));
    // A lone rule with a plain variable matches none of the supported case forms.
    TermP odd = h.caseOf(h.t.var("s"), {h.plainRule(h.t.pvar("x"), h.num("1"))});
    EXPECT_EQ(h.tr(odd), "Unimplemented \"\"");
    // The match's tree text, a line break, then its specification text.
    EXPECT_EQ(h.printed(), toString_term(*odd->children[1]) + "\nof x => 1");
    EXPECT_EQ(h.tr(h.caseOf(h.t.var("s"), {h.rule(h.t.node(CASEPAT_ONEBAG, {h.wild()}), h.num("1")), h.plainRule(h.wild(), h.num("0"))})),
              "Impossible \"We have transformed the pat of a msg casepat into an id.\"");
}

TEST(TranslateTypes, TypeTermsOfInternalTypes) {
    HandContext h;
    h.ctx.declaredParameters.insert("T");
    // The set {"a"} lists the equality type variables that may appear and the map gives variable 7
    // the name A, so etv("b") and tv(8) in the table fail. The 9 returns in the dump checked at
    // the end as "(9)".
    auto ty = [&](const ItyP& t) {
        return test::outcomeText([&] { return tr::toZarvoType(h.ctx, {"a"}, {{7, "A"}}, 9, t); });
    };
    // A product of three nests to the left, (int x bool) x atom; an empty one is unit, and one
    // with a single part falls through to an operator named "*". Constructors without a rule of
    // their own keep their name, as D and Int do, whereas the declared parameter T becomes a
    // variable applied to its arguments.
    struct Case {
        ItyP type;
        // Either the term's text or, for a type that cannot be converted, the kind of failure with
        // its message.
        std::string expected;
    } cases[] = {
        {test::arrow(test::tInt(), test::tBool()), "{function:OPID}({int:OPID}();{bound_id:OPID,:v}({bool:OPID}()))"},
        {con("*", {test::tInt(), test::tBool(), con("Atom")}),
         "{product:OPID}({product:OPID}({int:OPID}();{bound_id:OPID,:v}({bool:OPID}()));{bound_id:OPID,:v}({atom:OPID}()))"},
        {con("*"), "{unit:OPID}()"},
        {con("*", {test::tInt()}), "{*:OPID}({int:OPID}())"},
        {con("+", {test::tInt(), test::tBool()}), "{union:OPID}({int:OPID}();{bool:OPID}())"},
        {con("List", {test::tInt()}), "{list:OPID}({int:OPID}())"},
        {con("Bag", {test::tInt()}), "{bag:OPID}({int:OPID}())"},
        {con("Deq", {test::tInt()}), "{deq:OPID}({int:OPID}())"},
        {con("Class", {test::tInt()}), "{eclass:OPID,i':l}({Message:OPID,i:l}();{bound_id:OPID,e:v,es:v}({int:OPID}()))"},
        // The class's binders avoid the variables of its value type.
        {con("Class", {con("*", {test::tv(7), con("T", {test::etv("a", 1)})})}),
         "{eclass:OPID,i':l}({Message:OPID,i:l}();{bound_id:OPID,e:v,es:v}({product:OPID}(" + V("A") +
             ";{bound_id:OPID,:v}({apply:OPID}(" + V("T") + ";" + V("a") + ")))))"},
        {con("Msg"), "{Message:OPID,i:l}()"},
        {con("Prop"), "{prop:OPID,i:l}()"},
        {con("Type"), "{universe:OPID,i:l}()"},
        {con("Loc"), "{Id:OPID}()"},
        {con("Int", {test::tInt()}), "{Int:OPID}({int:OPID}())"},
        {con("D"), "{D:OPID}()"},
        {con("T"), V("T")},
        {test::dep(test::dep(con("Nat"), 3), 4), "{nat:OPID}()"},
        {test::tv(8), "Impossible \"type variables are not allowed to be converted to zarvo\""},
        {test::etv("b", 1), "Impossible \"type variables are not allowed to be converted to zarvo \""},
        {test::arrow(test::tInt(), test::orType({test::tInt()}, 5)),
         "Impossible \"the type should be fully built up, no variable\""},
    };
    for (const Case& c : cases) EXPECT_EQ(ty(c.type), c.expected);
    // T occurs in two of the cases but is a single entry of the set. Type variables such as A and
    // a are not counted as parameters.
    EXPECT_EQ(h.ctx.usedParameters, VidSet{"T"});
    EXPECT_EQ(h.printed().rfind("*** (9) ITYOR", 0), 0u);

    HandContext k;
    // All three parameters occur in the class's value type. The binder e would become e', which is
    // taken as well, so it ends as e''; es needs just one prime and becomes es'.
    k.ctx.declaredParameters = {"e", "es", "e'"};
    std::string r = test::outcomeText([&] {
        return tr::toZarvoType(k.ctx, {}, {}, 1, con("Class", {con("*", {con("e"), con("*", {con("es"), con("e'")})})}));
    });
    EXPECT_NE(r.find("{bound_id:OPID,e'':v,es':v}"), std::string::npos) << r;
}

TEST(TranslateTypes, Deciders) {
    HandContext h;
    // Maps a type constructor to the name of its decider. d is written as an operator and applied
    // to the deciders of the type's arguments; p is also a declared parameter, so it is written as
    // a variable and recorded as used.
    h.ctx.deciderTable = {{"D", "d"}, {"P", "p"}};
    h.ctx.declaredParameters = {"p"};
    auto dq = [&](const ItyP& t) { return test::outcomeText([&] { return tr::toDeq(h.ctx, t); }); };
    const std::string I = "{int:OPID}()", B = "{bool:OPID}()", A = "{atom:OPID}()";
    // Union and pair deciders carry both types ahead of both deciders. A product of three nests to
    // the right here, unlike its type term: proddeq joins the first decider with a product-deq
    // over the last two. A failure for an element type, as for a list of Real, comes through with
    // its message unchanged.
    struct Case {
        ItyP type;
        std::string expected;
    } cases[] = {
        {test::tInt(), "{int-deq:OPID}()"},
        {con("Loc"), "{id-deq:OPID}()"},
        {con("*"), "{unit-deq:OPID}()"},
        {con("List", {con("List", {test::tInt()})}), "{list-deq:OPID}({list-deq:OPID}({int-deq:OPID}()))"},
        {con("+", {test::tBool(), con("Nat")}), "{union-deq:OPID}(" + B + ";{nat:OPID}();{bool-deq:OPID}();{nat-deq:OPID}())"},
        {con("*", {test::tInt(), test::tBool()}), "{product-deq:OPID}(" + I + ";" + B + ";{int-deq:OPID}();{bool-deq:OPID}())"},
        {con("*", {test::tInt(), test::tBool(), con("Atom")}),
         "{proddeq:OPID}({int-deq:OPID}();{product-deq:OPID}(" + B + ";" + A + ";{bool-deq:OPID}();{atom-deq:OPID}()))"},
        {con("D", {test::tInt(), test::tBool()}), "{apply:OPID}({apply:OPID}({d:OPID}();{int-deq:OPID}());{bool-deq:OPID}())"},
        {con("P"), V("p")},
        {con("Real"), "Impossible \"Real does not have an equality decider\""},
        {con("List", {con("Real")}), "Impossible \"Real does not have an equality decider\""},
        {test::arrow(test::tInt(), test::tInt()), "Impossible \"functional type does not have an equality decider\""},
        {con("Msg"), "Impossible \"Msg does not have an equality decider\""},
        {con("Class", {test::tInt()}), "Impossible \"Class does not have an equality decider\""},
        {con("Prop"), "Impossible \"no equality decider for Prop\""},
        {con("*", {test::tInt()}), "Impossible \"no equality decider for *\""},
        {test::tv(3), "Impossible \"type variables are not allowed to be converted to zarvo\""},
    };
    for (const Case& c : cases) EXPECT_EQ(dq(c.type), c.expected);
    EXPECT_EQ(h.ctx.usedParameters, VidSet{"p"});
    // Just the two "no equality decider for" cases print as well as fail; the others leave no
    // output.
    EXPECT_EQ(h.printed(), "no equality decider for Prop\nno equality decider for *\n");
    // Kept out of the table because it dumps the type, which would spoil the exact comparison of
    // the output above.
    EXPECT_EQ(dq(test::orType({test::tInt()}, 5)), "Impossible \"the type should be fully built up, no variable\"");
    EXPECT_EQ(h.printed().rfind("*** ITYOR", 0), 0u);
}

TEST(TranslateConstants, MadeOnceAndShared) {
    HandContext h;
    const tr::ConstantTerms& k = h.constants;
    EXPECT_EQ(test::asciiLine(k.eventOrdering), "{event-ordering+:OPID,i':l}({Message:OPID,i:l}())");
    // The writer breaks the line before the subterms of this term; asciiLine takes the break out,
    // which is the whole difference between the two checks.
    EXPECT_EQ(zarvo::toStringAsciiTerm("", k.eventOrdering), "{event-ordering+:OPID,i':l}\n({Message:OPID,i:l}())");
    // Compares identity and not text: the result has to be the very node held in the constants, so
    // an equal term built anew would fail.
    auto same = [&](const TermP& e, const zarvo::zarvo_term& c) {
        zarvo::zarvo_term got = tr::toZarvoTerm(e, h.ctx);
        return got.sameNode(c);
    };
    EXPECT_TRUE(same(h.t.var("nil"), k.nil));
    EXPECT_TRUE(same(h.t.var("true"), k.btrue));
    EXPECT_TRUE(same(h.t.var("false"), k.bfalse));
    EXPECT_TRUE(same(h.exp(ATEXP_TUPLE, {}), k.unitValue));
    EXPECT_TRUE(same(h.exp(ATEXP_BAG, {}), k.emptyBag));
    EXPECT_TRUE(tr::toZarvoType(h.ctx, {}, {}, 0, con("Loc")).sameNode(k.idType));
    EXPECT_TRUE(tr::toDeq(h.ctx, con("Bool")).sameNode(k.boolDeq));
    zarvo::zarvo_term le = tr::toZarvoTerm(h.t.node(EXP_OP, {h.num("1"), h.num("2")}, "<="), h.ctx);
    // The decider is also shared deep inside a larger term. The path goes to the second subterm of
    // the translated comparison and from there twice into the first subterm.
    EXPECT_TRUE(le.bterms()[1].body.bterms()[0].body.bterms()[0].body.sameNode(k.intDeq));
    const std::pair<const zarvo::zarvo_term*, const char*> names[] = {
        {&k.axiom, "axiom"}, {&k.intType, "int"}, {&k.realType, "real"}, {&k.boolType, "bool"}, {&k.unitType, "unit"},
        {&k.atomType, "atom"}, {&k.natType, "nat"}, {&k.idType, "Id"}, {&k.nameType, "name"}, {&k.boolDeq, "bool-deq"},
        {&k.intDeq, "int-deq"}, {&k.atomDeq, "atom-deq"}, {&k.natDeq, "nat-deq"}, {&k.idDeq, "id-deq"},
        {&k.unitDeq, "unit-deq"}, {&k.conditionCons, "!condition_cons"}, {&k.propertyNil, "!cons"}, {&k.nil, "nil"},
        {&k.btrue, "btrue"}, {&k.bfalse, "bfalse"}, {&k.emptyBag, "empty-bag"}, {&k.unitValue, "it"}};
    // These constants have neither parameters nor subterms, so their text fits on one line and the
    // writer can be called without asciiLine.
    for (auto [t, n] : names) EXPECT_EQ(zarvo::toStringAsciiTerm("", *t), std::string("{") + n + ":OPID}()");
}

// The length of the chain of `op` terms down the last subterm, and the
// term at its end.
std::pair<size_t, zarvo::zarvo_term> chainOf(zarvo::zarvo_term t, const std::string& op) {
    size_t n = 0;
    while (t.opname() == op) {
        ++n;
        // Copied out first, because the subterm belongs to the term that the next line overwrites.
        zarvo::zarvo_term next = t.bterms().back().body;
        t = next;
    }
    return {n, t};
}

TEST(TranslateLong, LongListsBagsApplicationsAndDeepNesting) {
    const size_t n = size_t(test::sized(100000, 10000));
    {   // a list literal, simplified into a chain of "." as long as the list
        HandContext h;
        TermP chain = h.t.var("nil");
        // Built from the inside out: each step puts a new head before the chain so far, so the
        // head of the finished list is n - 1 and 0 stands right before nil.
        for (size_t i = 0; i < n; ++i) chain = h.t.node(EXP_OP, {h.num(std::to_string(i)), chain}, ".");
        zarvo::zarvo_term t = h.term(chain);
        EXPECT_EQ(test::asciiLine(t.bterms()[0].body), N(int(n - 1)));
        auto [len, end] = chainOf(t, "cons");
        EXPECT_EQ(len, n);
        EXPECT_TRUE(end.sameNode(h.constants.nil));
    }
    {
        HandContext h;
        TermList es;
        for (size_t i = 0; i < n; ++i) es.push_back(h.num(std::to_string(i)));
        zarvo::zarvo_term t = h.term(h.exp(ATEXP_BAG, es));
        // Element 0 stays at the head although bag elements are translated from the last to the
        // first.
        EXPECT_EQ(test::asciiLine(t.bterms()[0].body), N(0));
        auto [len, end] = chainOf(t, "cons-bag");
        EXPECT_EQ(len, n);
        EXPECT_TRUE(end.sameNode(h.constants.emptyBag));
    }
    {
        HandContext h;
        TermP a = h.t.var("f");
        // Applications nest to the left, so the last argument, 9999, sits at the top and f at the
        // bottom, under 10000 apply nodes.
        for (int i = 0; i < 10000; ++i) a = h.t.app(a, h.num(std::to_string(i)));
        zarvo::zarvo_term t = h.term(a);
        EXPECT_EQ(test::asciiLine(t.bterms()[1].body), N(9999));
        size_t depth = 0;
        while (t.opname() == "apply") {
            ++depth;
            // The function side is the first subterm. chainOf follows the last one and would step
            // into the arguments, hence a loop of its own.
            zarvo::zarvo_term f = t.bterms()[0].body;
            t = f;
        }
        EXPECT_EQ(depth, 10000u);
        EXPECT_EQ(test::asciiLine(t), V("f"));
    }
    {   // nesting 10,000 deep on the large stack
        HandContext h;
        TermP e = h.t.var("x");
        // Each round adds a lambda and a conditional around the term so far, and each lambda binds
        // the same x again.
        for (int i = 0; i < 10000; ++i) e = h.t.lam(h.t.pvar("x"), h.t.node(EXP_ITE, {h.t.var("b"), e, h.num("0")}));
        zarvo::zarvo_term t = h.term(e);
        EXPECT_EQ(t.opname(), "lambda");
        // Every lambda has to take its x out of boundNames on leaving; one entry left behind would
        // affect how later identifiers are seen.
        EXPECT_TRUE(h.ctx.boundNames.empty());
    }
}

}  // namespace
