// The objects of one definition: abstraction, well-formedness theorem and
// programmability theorems, the names drawn for them, the tables updated and
// the failures.
#include <gtest/gtest.h>

#include "base/bigstack.h"
#include "library_objects_helpers.h"
#include "constraints/print_ity.h"
#include "solver/solved_types.h"
#include "zarvo/terms/names.h"

using namespace qx;
using namespace qx::test;
using zarvo::zarvo_term;

namespace {

// Expected terms written out by hand.
zarvo_term T(std::string op, std::vector<zarvo_term> subs = {}, std::vector<zarvo::zarvo_parameter> ps = {}) {
    // Each subterm is wrapped without bound variables, so T alone can't express a binder. Terms
    // that bind names go through Q, ClassT or Fn, and the failure test uses T on purpose to build
    // an eclass and a function lacking their binders.
    std::vector<zarvo::zarvo_bterm> b;
    for (auto& s : subs) b.push_back(zarvo::plainBterm(std::move(s)));
    return zarvo::mk_zarvo_term(std::move(op), std::move(ps), std::move(b));
}
zarvo_term V(std::string n) { return zarvo::mk_zarvo_variable_term(std::move(n)); }
// Only the body is in the scope of v; the domain is not. Nested calls therefore read from the
// outside in: Q("uall", U1(), "B", Q("uall", U1(), "A", t)) binds B first, and A's domain could
// mention B.
zarvo_term Q(std::string q, zarvo_term d, std::string v, zarvo_term body) {
    return zarvo::mk_zarvo_term(std::move(q), {},
                                {zarvo::plainBterm(std::move(d)), zarvo::zarvo_bterm{std::move(body), {std::move(v)}}});
}
// A parameter is a pair of kind and value, printed the other way round: {"l", "i'"} comes out as
// i':l. The prime matters, since type variables range over the universe at i' while Message and
// vatype stand at i.
zarvo_term U1() { return T("universe", {}, {{"l", "i'"}}); }
zarvo_term VA() { return T("vatype", {}, {{"l", "i"}}); }
zarvo_term Msg() { return T("Message", {}, {{"l", "i"}}); }
// The second subterm binds both e and es although v does not mention them. Without the two names
// the term is no class type to the conversion, which then fails with dest_eclass.
zarvo_term ClassT(zarvo_term v) {
    return zarvo::mk_zarvo_term("eclass", {{"l", "i'"}},
                                {zarvo::plainBterm(Msg()), zarvo::zarvo_bterm{std::move(v), {"e", "es"}}});
}
// The result type binds one variable with the empty name. That empty binder is part of the
// expected shape: a function term whose second subterm binds nothing is refused with
// dest_function.
zarvo_term Fn(zarvo_term a, zarvo_term b) {
    return zarvo::mk_zarvo_term("function", {}, {zarvo::plainBterm(std::move(a)), zarvo::zarvo_bterm{std::move(b), {""}}});
}
// The subterm order is fixed: the message type, the type of the class's values, then the class
// itself.
zarvo_term Prop(const char* op, zarvo_term c, zarvo_term x) { return T(op, {Msg(), std::move(c), std::move(x)}, {{"l", "i'"}}); }
zarvo_term Nlp(zarvo_term c, zarvo_term x) { return Prop("normal-locally-programmable", std::move(c), std::move(x)); }
zarvo_term Apply(zarvo_term f, zarvo_term a) { return T("apply", {std::move(f), std::move(a)}); }
// The name is the full object name, prefix included, so an object pre_s gets the theorem pre_s_wf.
zarvo_term Wf(const std::string& name, zarvo_term q) { return T("!theorem", {std::move(q)}, {{"t", name + "_wf"}}); }
// The property list holds one entry and ends in a !cons without subterms, which serves as the
// empty list. Unlike Wf, the name is used as given, so callers add _nlp or _programmable
// themselves.
zarvo_term Included(const std::string& name, zarvo_term statement) {
    zarvo_term props =
        T("!cons", {T("!property", {T("!bool", {}, {{"b", "T"}})}, {{"t", "extract_required"}}), T("!cons")});
    return T("!include_properties", {props, T("!theorem", {std::move(statement)}, {{"t", name}})});
}
// The bare !condition_cons is an empty list of conditions; the defined term comes next and its
// meaning last.
zarvo_term Abs(zarvo_term lhs, zarvo_term rhs) { return T("!abstraction", {T("!condition_cons"), std::move(lhs), std::move(rhs)}); }

ItyP Int() { return base("Int"); }
ItyP ClassOf(ItyP t) { return app({std::move(t)}, "Class"); }

// A body that mentions no parameter. It is also used where the solved type is a class or a
// function, because the objects take their type from the solved binder or the preset type and not
// from this tree.
const TermP kThree = simp::fresh(EXP_ATEXP, {simp::fresh(ATEXP_SCON, {simp::fresh(SCON_INT, {}, "3")})});

}  // namespace

TEST(LibraryObjects, IntegerDefinitionGivesAbstractionAndTheorem) {
    Conversion c;
    c.solved({vidBinder("x", polyOf(Int()))});
    // The expected text is spelled out here instead of built with the helpers, so this test also
    // pins the printed form that flat and the other tests rely on.
    EXPECT_EQ(c.objects(definition("x", kThree, zarvo::mk_zarvo_integer_term(3))),
              (std::vector<std::string>{
                  "{!abstraction:OPID}({!condition_cons:OPID}();{x:OPID}();{natural_number:OPID,3:n}())",
                  "{!theorem:OPID,x_wf:t}({member:OPID}({int:OPID}();{x:OPID}()))"}));
    // The successful look-up is counted under the binder's name, so a further definition of x
    // would ask for the second binder of x.
    EXPECT_EQ(c.lc.binderCounts.at("x"), 1);
    // The definition is recorded with the parameters it takes. An empty list still means that x is
    // a known definition.
    EXPECT_EQ(c.tc.userDefinitions.at("x"), std::vector<std::string>{});
}

TEST(LibraryObjects, ObjectIdLevelAndPrefixGoIntoNames) {
    Conversion c;
    c.tc.namePrefix = "pre_";
    c.tc.objectId = "7";
    // With no solver result there is no binder to find, so the type has to come from the preset
    // type below.
    c.lc.setSolveResult(std::nullopt);
    auto d = definition("s", kThree, T("it"));
    d.level = "i";
    d.presetType = tr::PresetType{T("bool"), {}};
    // The object id precedes the level among the parameters, and the defined term has the same
    // form in both objects. The prefix goes into the operator and the theorem's name.
    EXPECT_EQ(c.objects(d), (std::vector<std::string>{
                                flat(Abs(T("pre_s", {}, {{"o", "7"}, {"l", "i"}}), T("it"))),
                                flat(Wf("pre_s", T("member", {T("bool"), T("pre_s", {}, {{"o", "7"}, {"l", "i"}})})))}));
}

// Numbers are named in descending order, so 12, 8 and 3 become A, B and C. The quantifiers run the
// other way: C is outside and A innermost, next to the membership.
TEST(LibraryObjects, TypeVariablesNamedFromTheLargestDown) {
    Conversion c;
    // 'a12 -> 'a8 -> 'a3, with the explicit 'b quantified first.
    ItyP t = arrow(var(12), arrow(var(8), arrow(var(3), etv("'b"))));
    c.solved({vidBinder("f", polyOf(t, {3, 8, 12}, {"'b"}))});
    zarvo_term type = Fn(V("A"), Fn(V("B"), Fn(V("C"), V("'b"))));
    zarvo_term wf = Q("uall", U1(), "'b",
                      Q("uall", U1(), "C", Q("uall", U1(), "B", Q("uall", U1(), "A", T("member", {type, T("f")})))));
    // Element 0 is the abstraction and element 1 the well-formedness theorem; many tests here look
    // at the theorem alone by this index.
    EXPECT_EQ(c.objects(definition("f", kThree, T("it")))[1], flat(Wf("f", wf)));

    // With 27 variables, variable v takes letter number 27 - v, counted from zero. Variable 2 is
    // number 25, Z; variable 1 is number 26, which starts the alphabet again with a prime, A'.
    std::set<int32_t> many;
    for (int i = 1; i <= 27; ++i) many.insert(i);
    auto names = tr::nameTypeVariables(many, {});
    EXPECT_EQ(names.at(27), "A");
    EXPECT_EQ(names.at(2), "Z");
    EXPECT_EQ(names.at(1), "A'");
}

TEST(LibraryObjects, TypeVariableNamesPassOverParameterNames) {
    Conversion c;
    c.parameter("A", polyOf(Int()));
    c.parameter("C", polyOf(Int()));
    // A and C are taken by parameters, so the letters left are B, D, E and so on. Handing them out
    // from variable 3 down gives B, D and E.
    auto names = tr::nameTypeVariables({1, 2, 3}, c.lc.parameterTypes);
    EXPECT_EQ(names.at(3), "B");
    EXPECT_EQ(names.at(2), "D");
    EXPECT_EQ(names.at(1), "E");

    // parameter A : Int;; let f = \x. (A, x);;
    c.solved({vidBinder("f", polyOf(arrow(var(5), app({Int(), var(5)}, "*")), {5}))});
    // The body refers to parameter A, so A becomes an argument of f, and type variable 5 must be
    // B. Had both been called A, the inner quantifier would have captured the parameter.
    TermP body = simp::fresh(EXP_LAMBDA, {simp::idPat("x"), simp::varExp("A")});
    zarvo_term lhs = T("f", {V("A")});
    zarvo_term type = Fn(V("B"), zarvo::mk_zarvo_term("product", {}, {zarvo::plainBterm(T("int")), {V("B"), {""}}}));
    // The used parameter is quantified outside the type variable. C is declared too, but f does
    // not use it, so it has no quantifier.
    zarvo_term wf = Q("uall", T("int"), "A", Q("uall", U1(), "B", T("member", {type, lhs})));
    EXPECT_EQ(c.objects(definition("f", body, T("it")))[1], flat(Wf("f", wf)));
}

TEST(LibraryObjects, ParametersBecomeArgumentsWithTheirDomains) {
    Conversion c;
    c.parameter("p", polyOf(Int()));
    c.parameter("t", polyOf(base("Type")));
    c.parameter("u", polyOf(Int()));  // not used
    c.solved({vidBinder("g", polyOf(Int()))});
    // The body names t before p, yet p is the first argument. The next test declares t before p
    // and gets the same order, so arguments go by name, not by use or declaration.
    TermP body = simp::fresh(EXP_ATEXP, {simp::fresh(ATEXP_TUPLE, {simp::varExp("t"), simp::varExp("p")})});
    zarvo_term lhs = T("g", {V("p"), V("t")});
    // The domains come from the parameters' own types: Int gives int, and Type gives vatype, not
    // the universe used for type variables. The unused u appears in neither object.
    zarvo_term wf = Q("uall", T("int"), "p", Q("uall", VA(), "t", T("member", {T("int"), lhs})));
    EXPECT_EQ(c.objects(definition("g", body, T("it"))),
              (std::vector<std::string>{flat(Abs(lhs, T("it"))), flat(Wf("g", wf))}));
    // The recorded names are in the same order as the arguments of the abstraction's left side, so
    // a reference can be rebuilt from them.
    EXPECT_EQ(c.tc.userDefinitions.at("g"), (std::vector<std::string>{"p", "t"}));
}

TEST(LibraryObjects, ParameterDomainsAreQuantifiedInScope) {
    // parameter t : Type;; parameter p : t;; let f = p;;
    Conversion c;
    c.parameter("t", polyOf(base("Type")));
    c.parameter("p", polyOf(base("t")));
    // Type t is the parameter t used as a type, so f depends on t through its type although its
    // body names p alone.
    c.solved({vidBinder("f", polyOf(base("t"))), vidBinder("g", polyOf(base("Bool")))});
    zarvo_term lhs = T("f", {V("p"), V("t")});
    // Arguments and quantifiers are ordered differently here. The left side takes p, then t, but t
    // has to be quantified first because it is p's domain; the other order would leave t free
    // there.
    zarvo_term wf = Q("uall", VA(), "t", Q("uall", V("t"), "p", T("member", {V("t"), lhs})));
    EXPECT_EQ(c.objects(definition("f", simp::varExp("p"), T("it")))[1], flat(Wf("f", wf)));

    // let g = p = p;;: t is named only by p's domain, so it is quantified
    // although g does not take it.
    c.tc.usedParameters.clear();
    TermP body = simp::fresh(EXP_OP, {simp::varExp("p"), simp::varExp("p")}, "=");
    zarvo_term glhs = T("g", {V("p")});
    zarvo_term gwf = Q("uall", VA(), "t", Q("uall", V("t"), "p", T("member", {T("bool"), glhs})));
    EXPECT_EQ(c.objects(definition("g", body, T("it"))),
              (std::vector<std::string>{flat(Abs(glhs, T("it"))), flat(Wf("g", gwf))}));
    EXPECT_EQ(c.tc.userDefinitions.at("g"), std::vector<std::string>{"p"});
}

TEST(LibraryObjects, ClassValuedDefinitionsGetProgrammabilityTheorems) {
    Conversion c;
    c.solved({vidBinder("c", polyOf(ClassOf(Int()))),
              vidBinder("h", polyOf(arrow(Int(), arrow(base("Bool"), ClassOf(base("Atom"))))))});
    auto d = definition("c", kThree, T("it"));
    // The flag adds the second programmability theorem. Left at its default, as for h below, a
    // class-valued definition gets three objects instead of four.
    d.withProgrammable = true;
    auto objs = c.objects(d);
    ASSERT_EQ(objs.size(), 4u);
    EXPECT_EQ(objs[2], flat(Included("c_nlp", Nlp(T("int"), T("c")))));
    EXPECT_EQ(objs[3], flat(Included("c_programmable", Prop("programmable", T("int"), T("c")))));

    // Argument names follow position, x0 for the Int and x1 for the Bool, and h is applied in that
    // order. The quantifiers are nested the other way, with the last argument outermost.
    auto h = c.objects(definition("h", kThree, T("it")));
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ(h[2], flat(Included("h_nlp", Q("all", T("bool"), "x1",
                                               Q("all", T("int"), "x0",
                                                 Nlp(T("atom"), Apply(Apply(T("h"), V("x0")), V("x1"))))))));
}

TEST(LibraryObjects, ClassArgumentsBecomeHypotheses) {
    Conversion c;
    // The argument is itself a class over a type variable, which tests both the domain of a class
    // argument and the hypothesis made about it.
    c.solved({vidBinder("k", polyOf(arrow(ClassOf(var(4)), ClassOf(base("Bool"))), {4}))});
    auto objs = c.objects(definition("k", kThree, T("it")));
    ASSERT_EQ(objs.size(), 3u);
    // An argument that is a class is assumed programmable before the result is claimed to be. Type
    // variables are quantified with all here, not with uall as in the well-formedness theorem, and
    // stand outside the arguments.
    zarvo_term stmt =
        Q("all", U1(), "A",
          Q("all", ClassT(V("A")), "x0", T("implies", {Nlp(V("A"), V("x0")), Nlp(T("bool"), Apply(T("k"), V("x0")))})));
    EXPECT_EQ(objs[2], flat(Included("k_nlp", stmt)));
}

TEST(LibraryObjects, ArgumentNamesAvoidUsedIdentifiers) {
    Conversion c;
    c.parameter("x0", polyOf(Int()));
    c.solved({vidBinder("m", polyOf(arrow(Int(), arrow(Int(), ClassOf(Int())))))});
    // Parameter x0 is used by the body, so the name x0 is taken when the arguments of m are named.
    // The first argument gets the fresh name za, while the second keeps x1 from its position.
    auto objs = c.objects(definition("m", simp::varExp("x0"), T("it")));
    ASSERT_EQ(objs.size(), 3u);
    zarvo_term lhs = T("m", {V("x0")});
    // From the outside in stand the parameter x0, the second argument x1 and the first argument
    // za. Were the first argument also called x0, it would capture the parameter inside the left
    // side of m.
    EXPECT_EQ(objs[2], flat(Included("m_nlp", Q("all", T("int"), "x0",
                                                  Q("all", T("int"), "x1",
                                                    Q("all", T("int"), "za",
                                                      Nlp(T("int"), Apply(Apply(lhs, V("za")), V("x1")))))))));
    // The replacement name is recorded as used, so later draws pass it over as well.
    EXPECT_TRUE(c.fresh.usedIdentifiers.count("za"));
}

TEST(LibraryObjects, NonClassFunctionDrawsArgumentNamesButMakesNoTheorem) {
    Conversion c;
    c.solved({vidBinder("f", polyOf(arrow(Int(), Int()))),
              vidBinder("pr", polyOf(app({ClassOf(Int()), Int()}, "*")))});
    EXPECT_EQ(c.objects(definition("f", kThree, T("it"))).size(), 2u);
    // Argument names are drawn even when the result is no class and no theorem follows. The draw
    // is visible to later definitions, since a later name can depend on which ones are taken.
    EXPECT_TRUE(c.fresh.usedIdentifiers.count("x0"));
    // A pair with a class in it is not class-valued, so it gets just the abstraction and the
    // well-formedness theorem.
    EXPECT_EQ(c.objects(definition("pr", kThree, T("it"))).size(), 2u);
}

TEST(LibraryObjects, GeneratedBinderSelectsTheLookupOnly) {
    Conversion c;
    // Two binders share one generated name but have different types, so which of them a definition
    // took can be read from its theorem.
    c.solved({vidBinder("_new1", polyOf(Int())), vidBinder("_new1", polyOf(base("Bool"))),
              vidBinder("new1", polyOf(base("Atom")))});
    // The last argument is the binder. Its leading underscore makes it the look-up name, while the
    // objects are still called a and b. The first call takes the Int binder and the second the
    // Bool binder.
    auto first = c.objects(definition("a", kThree, T("it"), "_new1"));
    auto second = c.objects(definition("b", kThree, T("it"), "_new1"));
    EXPECT_EQ(first[1], flat(Wf("a", T("member", {T("int"), T("a")}))));
    EXPECT_EQ(second[1], flat(Wf("b", T("member", {T("bool"), T("b")}))));
    // Look-ups are counted under the generated name, and the definitions are recorded under their
    // own names, as the next check shows.
    EXPECT_EQ(c.lc.binderCounts.at("_new1"), 2);
    EXPECT_TRUE(c.tc.userDefinitions.count("a") && c.tc.userDefinitions.count("b"));
    // Without the underscore the definition's own name is looked up.
    EXPECT_EQ(c.objects(definition("new1", kThree, T("it"), "new1"))[1],
              flat(Wf("new1", T("member", {T("atom"), T("new1")}))));
}

TEST(LibraryObjects, SolvedBinderWinsOverPresetTypeWhichServesOtherwise) {
    Conversion c;
    c.solved({vidBinder("s", polyOf(Int()))});
    auto d = definition("s", kThree, T("it"));
    // The preset type brings its own type variable Q, so its use would show both in the type and
    // in an extra quantifier.
    d.presetType = tr::PresetType{T("bool"), {"Q"}};
    // The one binder of s is found and counted, so the same definition converted again asks for a
    // second binder.
    EXPECT_EQ(c.objects(d)[1], flat(Wf("s", T("member", {T("int"), T("s")}))));
    // The second binder of s does not exist: the preset type is used.
    EXPECT_EQ(c.objects(d)[1], flat(Wf("s", Q("uall", U1(), "Q", T("member", {T("bool"), T("s")})))));
}

TEST(LibraryObjects, FailuresLeaveTheTablesButKeepDrawnNames) {
    Conversion c;
    // A class whose values are themselves a class is refused while the programmability theorem is
    // being made, which comes after the argument name x0 has been drawn.
    c.solved({vidBinder("cc", polyOf(arrow(Int(), ClassOf(ClassOf(Int())))))});
    EXPECT_EQ(c.objects(definition("cc", kThree, T("it"))), std::vector<std::string>{"!dest_simple_term"});
    // The inner class type, the term that was refused, is printed before the failure.
    EXPECT_EQ(c.out.str(), zarvo::toStringAsciiTerm("", ClassT(T("int"))));
    EXPECT_TRUE(c.fresh.usedIdentifiers.count("x0"));
    // The look-up itself succeeded, but a count or a definition is recorded only once the
    // conversion succeeds. A failed definition thus uses up no binder.
    EXPECT_FALSE(c.lc.binderCounts.count("cc"));
    EXPECT_FALSE(c.tc.userDefinitions.count("cc"));

    Conversion n;
    n.solved({vidBinder("g", polyOf(Int()))});
    // Binder x has no leading underscore, so the look-up is for f, which the environment lacks; it
    // holds g alone.
    auto d = definition("f", kThree, T("it"), "x");
    d.siteCode = 4;
    EXPECT_EQ(n.objects(d), std::vector<std::string>{"!Couldn't find f's environment"});
    // The line gives the site code 4, the binder x, the object's name and the name looked up. The
    // last two agree because the binder did not select the look-up.
    EXPECT_EQ(n.out.str(), ":4:x:f:f");
    EXPECT_TRUE(n.lc.binderCounts.empty());

    // Preset types of malformed shapes.
    Conversion m;
    // Each call builds a new definition with the given preset type, while the context m is shared,
    // so the check after the three calls covers them together.
    auto bad = [&](zarvo_term t) {
        auto e = definition("e", kThree, T("it"));
        e.presetType = tr::PresetType{std::move(t), {}};
        return m.objects(e);
    };
    // The second subterm binds nothing, where a class type has to bind two variables.
    EXPECT_EQ(bad(T("eclass", {Msg(), T("int")})), std::vector<std::string>{"!dest_eclass"});
    EXPECT_EQ(bad(T("function", {T("int"), T("int")})), std::vector<std::string>{"!dest_function"});
    // The function and its class result are well formed. It is the argument's product that is at
    // fault: its second component binds y instead of the empty name.
    EXPECT_EQ(bad(Fn(zarvo::mk_zarvo_term("product", {}, {zarvo::plainBterm(T("int")), {ClassT(T("int")), {"y"}}}),
                     ClassT(T("int")))),
              std::vector<std::string>{"!dest_product"});
    EXPECT_TRUE(m.lc.binderCounts.empty());

    Conversion p;
    // The scheme is put into the table directly, since it must be a monomorphic one; the
    // parameters declared elsewhere in these tests are given through polyOf.
    p.lc.parameterTypes["q"] = mono(3);
    p.solved({vidBinder("f", polyOf(Int()))});
    EXPECT_EQ(p.objects(definition("f", simp::varExp("q"), T("it"))),
              std::vector<std::string>{"!monomorphic schemes are not allowed to be converted into Zarvo"});
    EXPECT_TRUE(p.tc.usedParameters.count("q"));  // kept
    // To reach the other failure, q is removed from both tables, so that zz is the only used name
    // and has no declared type. That failure carries an empty message.
    p.tc.usedParameters.insert("zz");               // referenced but not declared
    p.lc.parameterTypes.erase("q");
    p.tc.usedParameters.erase("q");
    EXPECT_EQ(p.objects(definition("f", kThree, T("it"))), std::vector<std::string>{"!"});
}

TEST(LibraryObjects, BinderIndexAnswersAsTheSearch) {
    // Binders of x and y, a marker, then an environment variable: binders
    // after it are out of reach.
    SolveResult r = solveParts({vidBinder("x", polyOf(Int())), vidBinder("y", polyOf(base("Bool"))),
                                env(EnvNul{}), vidBinder("x", polyOf(base("Atom"))), env(EnvVar{7}),
                                vidBinder("x", polyOf(base("Real")))});
    const Solved& s = std::get<Solved>(r);
    tr::BinderIndex index(s);
    for (const std::string name : {"x", "y", "z"}) {
        // There are three binders of x, so counting to 4 covers those within reach, the one beyond
        // the environment variable and one that does not exist. The name z has no binder at all.
        for (int32_t n = 1; n <= 4; ++n) {
            SchemeSearch direct = searchNthScheme(s.uni.tyc.chain, s.uni.run->uni, name, n);
            const auto* f = std::get_if<SchemeFound>(&direct);
            std::optional<VPoly> indexed = index.nth(name, n);
            // The search may report a scheme with a count other than 1, which is not a hit for the
            // n-th binder, so the index has to answer with nothing in that case too.
            ASSERT_EQ(indexed.has_value(), f && f->count == 1) << name << n;
            if (indexed) {
                EXPECT_EQ(toStringIty(*indexed->ity), toStringIty(*f->scheme.ity)) << name << n;
            }
        }
    }
    // The marker between the first two binders of x does not stop the index, but the environment
    // variable does, so the third binder is not found.
    EXPECT_TRUE(index.nth("x", 2).has_value());
    EXPECT_FALSE(index.nth("x", 3).has_value());
}

TEST(LibraryObjects, LongTypesManyParametersAndTypeVariables) {
    Conversion c;
    // A curried class-valued type of 10,000 arguments.
    ItyP t = ClassOf(Int());
    // Each round wraps the type in one more arrow, so the class ends up 10,000 arrows deep. Code
    // that walks such a type by recursion needs matching stack.
    for (int i = 0; i < 10000; ++i) t = arrow(Int(), t);
    // 1,000 type variables.
    std::vector<int32_t> vars;
    ItyP pairs = Int();
    for (int32_t v = 1; v <= 1000; ++v) {
        vars.push_back(v);
        // The variables are nested in a chain of pairs with variable 1000 outermost. The result is
        // a pair and no class, so poly gets no programmability theorem.
        pairs = app({var(v), pairs}, "*");
    }
    c.solved({vidBinder("long", polyOf(t)), vidBinder("poly", polyOf(pairs, vars))});
    // 1,000 parameters, all used by the body.
    TermList uses;
    for (int i = 0; i < 1000; ++i) {
        c.parameter("p" + std::to_string(i), polyOf(Int()));
        uses.push_back(simp::varExp("p" + std::to_string(i)));
    }
    TermP body = simp::fresh(EXP_ATEXP, {simp::fresh(ATEXP_TUPLE, std::move(uses))});
    std::vector<zarvo_term> objs;
    // The conversion runs on a large stack because the type and the resulting terms are nested
    // thousands of levels deep. The objects are assigned to a variable outside, so they outlive
    // the call.
    runWithLargeStack([&] {
        objs = tr::mkLibraryObjects(c.lc, definition("long", body, T("it")));
        return 0;
    });
    ASSERT_EQ(objs.size(), 3u);
    // Subterm 1 of the abstraction is the defined term, which takes one argument for each
    // parameter in the body.
    EXPECT_EQ(objs[0].bterms()[1].body.bterms().size(), 1000u);
    EXPECT_TRUE(c.fresh.usedIdentifiers.count("x9999"));
    std::vector<zarvo_term> polyObjs;
    runWithLargeStack([&] {
        // The body kThree uses no parameter, but the 1,000 gathered for long are still in the
        // context. That is why the walk below meets them first.
        polyObjs = tr::mkLibraryObjects(c.lc, definition("poly", kThree, T("it")));
        return 0;
    });
    ASSERT_EQ(polyObjs.size(), 2u);
    // From the outside in: 1,000 parameters, then the type variables, the
    // 1,000th variable (named A) innermost.
    zarvo_term q = polyObjs[1].bterms()[0].body;
    // Subterm 0 of a quantifier is its domain and subterm 1 its body, so each step goes past one
    // quantifier.
    for (int i = 0; i < 1000; ++i) q = q.bterms()[1].body;
    // Now the outermost type variable is reached, number 1. It is 999 places after variable 1000,
    // and 999 = 38 * 26 + 11, so it gets letter 11 counted from zero, L, with 38 primes.
    EXPECT_EQ(q.bterms()[1].vars, std::vector<std::string>{"L" + std::string(38, '\'')});
    // There are 1,000 type variables, so 999 steps lead from the first to the last, which is
    // variable 1000.
    for (int i = 0; i < 999; ++i) q = q.bterms()[1].body;
    EXPECT_EQ(q.bterms()[1].vars, std::vector<std::string>{"A"});
}
