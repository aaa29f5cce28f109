/*
 * Checks the environment of built-in identifiers that initialTypeEnv builds, and the helper that
 * declares one built-in type constructor. The environment is a right-nested chain, which is first
 * flattened into elements and then unpacked into a list of entries holding name, type and bound.
 * The tests compare that list with tables of names, bounds and printed types. Since variable
 * numbers appear in these tables, each test starts from a fresh counter or sets it to a known
 * value.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "constraints/initial_env.h"
#include "ity_show.h"

using namespace qx;
using qx::test::showBound;
using qx::test::showIty;
using qx::test::showSeq;

namespace {

// The elements of a right-nested ENVAPP sequence, in order.
std::vector<EnvP> elements(EnvP e) {
    // The loop follows the second part of each APP, and what remains at the end is the last
    // element. A chain of three thus gives three elements, and an environment that is no APP gives
    // one.
    std::vector<EnvP> r;
    while (const auto* a = std::get_if<EnvApp>(&e->v)) {
        r.push_back(a->first);
        e = a->second;
    }
    r.push_back(e);
    return r;
}

// Gathers the variable numbers below a type, descending through the arguments of constructor
// applications. Explicit type variables add nothing; or-types and dependency wrappers fail the
// test, because built-in types are expected to have neither.
void collectVars(const ItyP& t, std::set<int32_t>& out) {
    std::visit(Overloaded{
                   [&](const ItyVar& v) { out.insert(v.var); },
                   [](const ItyEtv&) {},
                   [&](const ItyConApp& c) {
                       for (const auto& i : std::get<ItySeqSeq>(c.seq->v).items) collectVars(i, out);
                   },
                   [](const ItyOr&) { FAIL() << "no or-types expected"; },
                   [](const ItyDep&) { FAIL() << "no wrappers expected"; },
               },
               t->v);
}

struct Entry {
    std::string name;
    bool tycon;
    ItyP type;
    BoundP bound;
    // Points into the environment that was read, so it is valid only while that environment is
    // alive. It stays null for value identifiers.
    const TypeFunction* fn = nullptr;
};

// Unpacks each element while checking what all of them must have in common: a DEP with label 0
// around a binder of PRELUDE origin. An element of another form makes std::get throw.
std::vector<Entry> entries(const EnvP& env) {
    std::vector<Entry> r;
    for (const EnvP& e : elements(env)) {
        const auto& d = std::get<EnvDep>(e->v);
        EXPECT_EQ(d.label, 0);
        const auto& b = std::get<EnvBin>(d.env->v);
        EXPECT_EQ(b.origin, Origin::PRELUDE);
        if (const auto* v = std::get_if<BindVid>(&b.binder())) {
            const auto& p = std::get<VPoly>(v->scheme);
            EXPECT_TRUE(p.deferred->empty());
            // Compares the handles, not the contents: the list must be the one shared empty list,
            // not merely an empty one.
            EXPECT_EQ(p.deferred, emptyDeferred());
            r.push_back({v->id, false, p.ity, p.bound});
        } else {
            const auto& t = std::get<BindTyc>(b.binder());
            r.push_back({t.id, true, t.fn.ity, t.fn.bound, &t.fn});
        }
    }
    return r;
}

}  // namespace

TEST(InitialEnv, FiguresOrderAndVariables) {
    ConstraintCounters cs;
    EnvP env = initialTypeEnv(cs);
    // 27 variables are drawn, numbered 1 to 27, so the next would be 28.
    EXPECT_EQ(cs.tyvarCounter.peek(), 28);
    std::vector<Entry> es = entries(env);
    // This must stop the test on failure, since the loop below uses the positions in es to index
    // order, which has 42 names.
    ASSERT_EQ(es.size(), 42u);

    const std::vector<std::string> order{
        "nil", "true", "false", "inl", "inr", "fst", "snd", "Int", "Bool", "Real", "Atom", "Type", "Prop", "Unit",
        "Msg", "Nat", "List", "Class", "Bag", "Loc", "Deq", "+", "-", "*", "/", "=", "==", "<>", "<=", ">=", "<",
        ">", ".", "++", "!", "isl", "eqof", "||", "until", "@", "?", "??"};
    // The variables of each entry follow the creation order, not the entry order.
    const std::map<std::string, std::string> bounds{
        {"nil", "{1}"},    {"inl", "{2,3}"},  {"inr", "{4,5}"},   {"fst", "{6,7}"},     {"snd", "{8,9}"},
        {"List", "{10}"},  {"Class", "{11}"}, {"Bag", "{12}"},    {"Deq", "{13}"},      {"=", "{14}"},
        {"==", "{15}"},    {"<>", "{16}"},    {".", "{17}"},      {"++", "{18}"},       {"isl", "{19,20}"},
        {"eqof", "{21}"},  {"||", "{22}"},    {"until", "{23,24}"}, {"@", "{25}"},      {"?", "{26}"},
        {"??", "{27}"}};
    std::set<int32_t> all;
    for (size_t i = 0; i < es.size(); ++i) {
        SCOPED_TRACE(es[i].name);
        EXPECT_EQ(es[i].name, order[i]);
        // Seven value constructors and projections come first, then 14 type constructors at
        // positions 7 to 20, then 21 operators and functions.
        EXPECT_EQ(es[i].tycon, i >= 7 && i < 21);
        auto it = bounds.find(es[i].name);
        // A name without a row in the table must have an empty bound, so "Int" or "+" may not
        // quietly gain a variable.
        EXPECT_EQ(showBound(es[i].bound), it == bounds.end() ? "{}" : it->second);
        EXPECT_TRUE(es[i].bound->orVars.empty());
        EXPECT_TRUE(es[i].bound->etvs.empty());
        std::set<int32_t> vs;
        collectVars(es[i].type, vs);
        EXPECT_EQ(vs, es[i].bound->tyVars);  // the bound holds exactly the type's variables
        all.insert(vs.begin(), vs.end());
    }
    // Taken together, the entries must use each number from 1 to 27, so no variable was drawn and
    // then left out.
    std::set<int32_t> want;
    for (int32_t n = 1; n <= 27; ++n) want.insert(n);
    EXPECT_EQ(all, want);
}

TEST(InitialEnv, ExactTypes) {
    ConstraintCounters cs;
    std::map<std::string, std::string> got;
    // Keyed by name, so the table below can list a selection in any order.
    for (const Entry& e : entries(initialTypeEnv(cs))) got[e.name] = showIty(e.type);
    // Reading the texts: "->@0/F[a,b]@0" is a constructor name with its label and equality flag,
    // then the arguments with the label of their sequence. "V14e0" is variable 14 with an equality
    // status of label 0. So "fst" takes a pair of V6 and V7 and gives V6.
    const std::map<std::string, std::string> want{
        {"nil", "List@0/T[V1]@0"},
        {"true", "Bool@0/T[]@0"},
        {"fst", "->@0/F[*@0/T[V6,V7]@0,V6]@0"},
        {"inr", "->@0/F[V5,+@0/T[V4,V5]@0]@0"},
        {"=", "Deq@0/F[V14e0]@0"},
        {"==", "->@0/F[V15e0,->@0/F[V15e0,Bool@0/T[]@0]@0]@0"},
        {"eqof", "->@0/F[Deq@0/F[V21]@0,->@0/F[V21,->@0/F[V21,Bool@0/T[]@0]@0]@0]@0"},
        {"until", "->@0/F[Class@0/F[V23]@0,->@0/F[Class@0/F[V24]@0,Class@0/F[V23]@0]@0]@0"},
        {"@", "->@0/F[Class@0/F[V25]@0,->@0/F[Bag@0/T[Loc@0/T[]@0]@0,Class@0/F[V25]@0]@0]@0"},
        {"?", "->@0/F[Class@0/F[V26]@0,->@0/F[->@0/F[Loc@0/T[]@0,Bag@0/T[V26]@0]@0,Class@0/F[V26]@0]@0]@0"},
        {"<=", "->@0/F[Int@0/T[]@0,->@0/F[Int@0/T[]@0,Bool@0/T[]@0]@0]@0"},
        {"Real", "Real@0/F[]@0"},
        {"Deq", "Deq@0/F[V13]@0"},
        {"List", "List@0/T[V10]@0"},
    };
    // A missing name reads as an empty string here, which shows up as a mismatch under that name.
    for (const auto& [name, text] : want) EXPECT_EQ(got[name], text) << name;
}

TEST(InitialEnv, DeclareBuiltinTycon) {
    ConstraintCounters cs;
    cs.tyvarCounter.reset(40);
    TypeFunction f0 = declareBuiltinTycon(true, 0, "Int", cs);
    // No parameters, so no number is drawn and the counter stays at 40.
    EXPECT_EQ(cs.tyvarCounter.peek(), 40);
    EXPECT_EQ(showSeq(f0.params), "[]@0");
    EXPECT_EQ(showIty(f0.ity), "Int@0/T[]@0");
    EXPECT_TRUE(f0.bound->empty());

    // Two parameters draw 40 and 41, which appear in order in the parameter list, the type and the
    // bound.
    TypeFunction f2 = declareBuiltinTycon(false, 2, "Pair", cs);
    EXPECT_EQ(cs.tyvarCounter.peek(), 42);
    EXPECT_EQ(showSeq(f2.params), "[V40,V41]@0");
    EXPECT_EQ(showIty(f2.ity), "Pair@0/F[V40,V41]@0");
    EXPECT_EQ(showBound(f2.bound), "{40,41}");
    // One parameter value serves the type and the result.
    EXPECT_EQ(std::get<ItyConApp>(f2.ity->v).seq, f2.params);

    // One parameter is enough to hit the limit; the counter is left where it was.
    cs.tyvarCounter.reset(INT32_MAX);
    EXPECT_THROW(declareBuiltinTycon(true, 1, "List", cs), Overflow);
    EXPECT_EQ(cs.tyvarCounter.peek(), INT32_MAX);
}
