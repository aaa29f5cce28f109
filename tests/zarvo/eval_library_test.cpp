// The evaluation library of a converted program and the definition map of
// a loaded library.
#include <gtest/gtest.h>

#include "eval_helpers.h"
#include "zarvo/library/definition_map.h"
#include "zarvo/library/eval_library.h"

namespace qx::zarvo {
namespace {

using testing::show;
using testing::T;

zarvo_term abs(const std::string& lhs, const std::string& rhs) {
    return T("!abstraction(!condition_cons(); " + lhs + "; " + rhs + ")");
}
zarvo_term thm(const std::string& name) { return T("!theorem{t:" + name + "}(stmt())"); }

TEST(EvalLibrary, KeepsAbstractionsAndWellFormednessTheorems) {
    const std::pair<const char*, bool> theorems[] = {
        {"!theorem{t:f_wf}(s())", true},
        {"!theorem{t:_wf}(s())", true},
        {"!theorem{t:wf}(s())", false},
        {"!theorem{t:f_nlp}(s())", false},
        {"!theorem{t:f_wf,t:g}(s())", false},
        {"!theorem{t:f_wf}(s(); s())", false},
        {"!theorem{t:f_wf}(x.s())", false},
        {"!theorem{o:f_wf}(s())", false},
        {"!theorem{t:f_wf}()", false},
        {"theorem{t:f_wf}(s())", false},
    };
    for (const auto& [text, kept] : theorems) {
        EXPECT_EQ(is_zarvo_iwftheorem_term(T(text)), kept) << text;
        EXPECT_EQ(keepAbsWf({T(text)}).size(), kept ? 1u : 0u) << text;
    }
    // An abstraction is recognised by its operator name alone.
    EXPECT_EQ(keepAbsWf({T("!abstraction(a; b)"), T("other()")}).size(), 1u);
    EXPECT_TRUE(keepAbsWf({}).empty());
    EXPECT_TRUE(pairAbsWf({}).empty());
}

TEST(EvalLibrary, PairsAndFoldsMostRecentFirst) {
    zarvo_term a1 = abs("f(x)", "x"), w1 = thm("f_wf"), a2 = abs("g()", "f(1)"), w2 = thm("g_wf");
    auto kept = keepAbsWf({a1, w1, thm("f_nlp"), a2, w2});
    ASSERT_EQ(kept.size(), 4u);
    auto pairs = pairAbsWf(kept);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_TRUE(pairs[1].abstraction.sameNode(a2));
    EXPECT_TRUE(pairs[1].theorem.sameNode(w2));
    EXPECT_EQ(show(terms2lib_rev({pairs[1], pairs[0]})), "!library(g(); f(1); !library(f(x); x; !library()))");
    EXPECT_EQ(show(terms2lib_rev({pairs[0]})), "!library(f(x); x; !library())");
    EXPECT_EQ(show(terms2lib_rev({})), "!library()");
    // Only the abstraction's own subterms are tested, not bindings inside them.
    EXPECT_EQ(show(terms2lib_rev({{abs("f(x)", "lambda(y.y)"), w1}})), "!library(f(x); lambda(y.y); !library())");
    auto sides = dest_iabstraction(a2);
    EXPECT_EQ(show(sides.lhs), "g()");
    EXPECT_EQ(show(sides.rhs), "f(1)");
}

TEST(EvalLibrary, Failures) {
    zarvo_term a = abs("f()", "1"), w = thm("f_wf");
    const std::vector<std::vector<zarvo_term>> unpaired = {{a, a}, {w, a}, {a}, {a, w, a}, {a, T("!theorem{t:f}(s())")}};
    for (const auto& objs : unpaired) {
        try {
            pairAbsWf(objs);
            ADD_FAILURE() << "paired " << objs.size();
        } catch (const Impossible& e) {
            EXPECT_EQ(e.message, "pairAbsWf");
        }
    }
    // A malformed abstraction passes the filter and the pairing.
    const char* malformed[] = {"!abstraction(a; b)", "!abstraction{p:q}(a; b; c)", "!abstraction(a; x.b; c)",
                               "!abstraction(a; b; c; d)"};
    for (const char* m : malformed) {
        auto pairs = pairAbsWf(keepAbsWf({a, w, T(m), w}));
        try {
            terms2lib_rev(pairs);
            ADD_FAILURE() << m;
        } catch (const Impossible& e) {
            EXPECT_EQ(e.message, "dest_iabstraction");
        }
    }
}

TEST(DefinitionMap, Shapes) {
    auto top = [](const std::string& objs) { return T("lib@t(" + objs + ")"); };
    auto map = terms2map({top("f@t{o:1}(f(x); rhs1(); wf()); g@t{o:2}(g(); rhs2()); f@t{o:3}(f(); rhs3(); z())"),
                          top("h@t{o:4}(h(); rhsh(); anything(1; 2)); f@t{o:5}(f(y); rhs5(); w())")});
    ASSERT_EQ(map.size(), 2u);
    // The later top-level term wins; within one term the first object.
    EXPECT_EQ(show(map.at("f").rhs), "rhs5()");
    EXPECT_EQ(show(map.at("f").lhs), "f(y)");
    EXPECT_EQ(show(map.at("h").rhs), "rhsh()");
    auto within = terms2map({top("f@t{o:1}(f(x); one(); w()); f@t{o:2}(f(); two(); w())")});
    EXPECT_EQ(show(within.at("f").rhs), "one()");
    EXPECT_TRUE(terms2map({}).empty());
    EXPECT_TRUE(terms2map({top("")}).empty());
    const char* wrong[] = {
        "lib(f@t{o:1}(a(); b(); c()))",            // top-level kind
        "lib@t{p:q}(f@t{o:1}(a(); b(); c()))",     // top-level parameter
        "lib@t(x.f@t{o:1}(a(); b(); c()))",        // binding subterm
        "lib@t(f{o:1}(a(); b(); c()))",            // object kind
        "lib@t(f@t{o:1,o:2}(a(); b(); c()))",      // two identifiers
        "lib@t(f@t{O:1}(a(); b(); c()))",          // identifier kind
        "lib@t(f@t{o:1}(a(); b(); c(); d()))",     // four subterms
        "lib@t(f@t{o:1}(a()))",                    // one subterm
        "lib@t(f@t{o:1}(a(); x.b(); c()))",        // binding object subterm
    };
    for (const char* w : wrong) {
        try {
            terms2map({top("f@t{o:1}(f(); ok(); w())"), T(w)});
            ADD_FAILURE() << w;
        } catch (const Fail& e) {
            EXPECT_EQ(e.message, "wrong format") << w;
        }
    }
}

}  // namespace
}  // namespace qx::zarvo
