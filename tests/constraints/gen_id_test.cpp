/*
 * Runs the two identifier generators on hand-built leaf terms and compares the environments they
 * return, written as compact text by the show functions. The binding generator is checked for the
 * binder it makes, the rebound error on reserved names and the term it prints before failing; the
 * bound generator for its accessors and the extra constraint made for "=". Each check also follows
 * the type variable counter, since the returned number must be the first one drawn. The last test
 * turns to list2env and to the freeing of long structures.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "../common/test_sizes.h"
#include "../syntax/tree_helpers.h"
#include "base/failures.h"
#include "constraints/gen_id.h"

using namespace qx;

namespace {

// Handles variables and constructor applications over a plain sequence and a named constructor.
// Any other form makes std::get throw, so an unexpected type fails the test instead of being
// printed wrongly.
std::string show(const ItyP& t) {
    if (const auto* v = std::get_if<ItyVar>(&t->v)) return "V" + std::to_string(v->var);
    const auto& c = std::get<ItyConApp>(t->v);
    const auto& s = std::get<ItySeqSeq>(c.seq->v);
    const auto& n = std::get<ItyConNam>(c.con->v);
    std::string r = "CON([";
    for (size_t i = 0; i < s.items.size(); ++i) r += (i ? "," : "") + show(s.items[i]);
    return r + "]@" + std::to_string(s.label) + "," + n.name + (n.eq ? ",T@" : ",F@") + std::to_string(n.label) + ")";
}

// Only the forms that identifier generation makes.
std::string show(const EnvP& e) {
    if (const auto* d = std::get_if<EnvDep>(&e->v)) return "DEP(" + std::to_string(d->label) + "," + show(d->env) + ")";
    if (const auto* b = std::get_if<EnvBin>(&e->v)) {
        std::string o = b->origin == Origin::USERCODE ? "USER," : "PRELUDE,";
        if (const auto* v = std::get_if<BindVid>(&b->binder())) {
            const auto& m = std::get<VMono>(v->scheme);
            // The dependency set is shown by its size alone, so "MONO(4,0)" reads as variable 4
            // with no labels.
            return "BIN(" + o + "VID(" + v->id + ",MONO(" + std::to_string(m.var) + "," +
                   std::to_string(m.deps.size()) + ")))";
        }
        const auto& v = std::get<BindTyv>(b->binder());
        return "BIN(" + o + "TYV(" + v.id + "," + show(v.ity) +
               (v.expl == Explicitness::EXPLICIT ? ",EXPL))" : ",IMPL))");
    }
    if (const auto* r = std::get_if<EnvErr>(&e->v))
        return std::string(r->sort == ErrSort::REBOUND ? "ERR(REBOUND," : "ERR(?,") + r->message.get() + ")";
    if (const auto* a = std::get_if<EnvApp>(&e->v)) return "APP(" + show(a->first) + "," + show(a->second) + ")";
    if (const auto* a = std::get_if<EnvAcc>(&e->v)) {
        if (const auto* v = std::get_if<AccVid>(&a->acc())) return "ACCVID(" + v->id + "," + std::to_string(v->var) + ")";
        const auto& v = std::get<AccTyv>(a->acc());
        return "ACCTYV(" + v.id + "," + std::to_string(v.var) + ")";
    }
    if (const auto* c = std::get_if<EnvCst>(&e->v)) {
        const auto& p = std::get<CsIty>(c->cst);
        return "CST(" + show(p.left) + "," + show(p.right) + ")";
    }
    if (const auto* l = std::get_if<EnvLab>(&e->v)) return "LAB(" + std::to_string(l->label) + "," + std::to_string(l->var) + ")";
    if (std::holds_alternative<EnvNul>(e->v)) return "NUL";
    // An unlisted form gives "?" instead of throwing, so the comparison fails with the rest of the
    // text still readable.
    return "?";
}

// The default label 7 is what appears as "DEP(7,...)" in the expected texts below.
TermP leaf(uint8_t kind, std::string v, int32_t label = 7) { return mk_term(kind, label, std::move(v), {}, {}, {}); }

}  // namespace

TEST(GenIdBind, BindsValueAndTypeVariables) {
    ConstraintCounters cs;
    // Starting at 4 proves that the numbers come from this counter: the value identifier gets 4,
    // the type variable 5, and peek then shows 6, the next number to hand out.
    cs.tyvarCounter.reset(4);
    std::ostringstream out;
    auto [e1, n1] = gen_id_bind(*leaf(ID_VID, "x"), cs, out);
    EXPECT_EQ(n1, 4);
    EXPECT_EQ(show(e1), "DEP(7,BIN(USER,VID(x,MONO(4,0))))");
    auto [e2, n2] = gen_id_bind(*leaf(ID_TYVAR, "'a", 8), cs, out);
    EXPECT_EQ(n2, 5);
    EXPECT_EQ(show(e2), "DEP(8,BIN(USER,TYV('a,V5,EXPL)))");
    EXPECT_EQ(cs.tyvarCounter.peek(), 6);
    EXPECT_EQ(out.str(), "");
}

// The error does not replace the binding: both are joined by APP, error first, each under the
// identifier's label. One variable is drawn, as for an ordinary name.
TEST(GenIdBind, ReservedIdentifiersGiveAReboundErrorFirst) {
    for (const char* r : {"nil", "fst", "snd", "true", "false", "inl", "inr"}) {
        ConstraintCounters cs;
        std::ostringstream out;
        auto [e, n] = gen_id_bind(*leaf(ID_VID, r), cs, out);
        EXPECT_EQ(n, 1);
        EXPECT_EQ(show(e), std::string("APP(DEP(7,ERR(REBOUND,") + r + ")),DEP(7,BIN(USER,VID(" + r +
                               ",MONO(1,0)))))");
    }
    // Only the exact spelling is reserved; operators and isl are not.
    for (const char* r : {"True", "nil ", "isl", "eqof", "+"}) {
        ConstraintCounters cs;
        std::ostringstream out;
        EXPECT_EQ(show(gen_id_bind(*leaf(ID_VID, r), cs, out).first),
                  std::string("DEP(7,BIN(USER,VID(") + r + ",MONO(1,0))))");
    }
}

// Three ways to be no identifier: a wrong kind, the right kind but with a child, and an expression
// node that merely contains an identifier. The counter still stands at 1 afterwards, so the term
// is rejected before a number is drawn.
TEST(GenIdBind, NonIdentifierIsPrintedThenFails) {
    TermP tycon = leaf(ID_TYCON, "T");
    TermP withChild = mk_term(ID_VID, 9, "x", {}, {}, {leaf(ID_VID, "y")});
    TermP atexp = mk_term(ATEXP_ID, 3, "", {}, {}, {leaf(ID_VID, "y")});
    for (const TermP& t : {tycon, withChild, atexp}) {
        ConstraintCounters cs;
        std::ostringstream out;
        EXPECT_EQ(test::impossibleText([&] { gen_id_bind(*t, cs, out); }), "term is not an identifier");
        EXPECT_EQ(out.str(), toString_term(t));  // no newline added
        EXPECT_EQ(cs.tyvarCounter.peek(), 1);
    }
}

TEST(GenIdBound, AccessorsAndTheEqualityDecider) {
    ConstraintCounters cs;
    auto [a, n1] = gen_id_bound(*leaf(ID_VID, "f", 3), cs);
    EXPECT_EQ(n1, 1);
    EXPECT_EQ(show(a), "DEP(3,ACCVID(f,1))");
    auto [b, n2] = gen_id_bound(*leaf(ID_TYVAR, "'b", 4), cs);
    EXPECT_EQ(n2, 2);
    EXPECT_EQ(show(b), "DEP(4,ACCTYV('b,2))");
    auto [c, n3] = gen_id_bound(*leaf(ID_VID, "==", 5), cs);
    EXPECT_EQ(n3, 3);
    EXPECT_EQ(show(c), "DEP(5,ACCVID(==,3))");
    EXPECT_EQ(cs.tyvarCounter.peek(), 4);

    // "=" draws two numbers. The accessor takes 4, which is also the number returned; 5 is the
    // argument of the Deq type that the constraint equates with variable 4, and the LAB element
    // carries 5 as well. Hence the counter moves from 4 to 6, whereas "==" above drew one number.
    auto [d, n4] = gen_id_bound(*leaf(ID_VID, "=", 6), cs);
    EXPECT_EQ(n4, 4);
    EXPECT_EQ(cs.tyvarCounter.peek(), 6);
    EXPECT_EQ(show(d),
              "APP(DEP(6,ACCVID(=,4)),APP(DEP(6,CST(CON([V5]@6,Deq,F@6),V4)),DEP(6,LAB(6,5))))");
}

// This generator is given no stream, so the exception's message is the whole report, and the
// counter again stays at 1.
TEST(GenIdBound, NonIdentifierFailsSilently) {
    ConstraintCounters cs;
    EXPECT_EQ(test::impossibleText([&] { gen_id_bound(*leaf(ID_TYCON, "T"), cs); }), "term is not an identifier");
    EXPECT_EQ(test::impossibleText([&] { gen_id_bound(*mk_term(SCON_INT, 1, "1", {}, {}, {}), cs); }),
              "term is not an identifier");
    EXPECT_EQ(cs.tyvarCounter.peek(), 1);
}

TEST(GenId, CounterOverflowLeavesTheCounter) {
    ConstraintCounters cs;
    // INT32_MAX itself is not handed out: drawing it would leave no valid next value, so the draw
    // throws and the counter keeps its place.
    cs.tyvarCounter.reset(INT32_MAX);
    std::ostringstream out;
    EXPECT_THROW(gen_id_bind(*leaf(ID_VID, "x"), cs, out), Overflow);
    EXPECT_THROW(gen_id_bound(*leaf(ID_VID, "x"), cs), Overflow);
    EXPECT_EQ(cs.tyvarCounter.peek(), INT32_MAX);
    // "=" takes its first number and overflows on the second.
    cs.tyvarCounter.reset(INT32_MAX - 1);
    // The first draw returns INT32_MAX - 1 and moves the counter to INT32_MAX; the second throws.
    // The first draw is not undone.
    EXPECT_THROW(gen_id_bound(*leaf(ID_VID, "="), cs), Overflow);
    EXPECT_EQ(cs.tyvarCounter.peek(), INT32_MAX);
}

TEST(Env, List2envAndLongChains) {
    EXPECT_EQ(show(list2env({})), "NUL");
    EnvP one = mkEnv(EnvLab{1, 2});
    // A single element comes back as the same pointer, with no APP around it.
    EXPECT_EQ(list2env({one}), one);
    EXPECT_EQ(show(list2env({one, mkEnv(EnvLab{3, 4}), mkEnv(EnvNul{})})),
              "APP(LAB(1,2),APP(LAB(3,4),NUL))");

    // Long chains and deep types are built and freed without recursion.
    const int n = test::sized(300000, 30000);
    std::vector<EnvP> many;
    for (int i = 0; i < n; ++i) many.push_back(mkEnvDep(mkEnv(EnvLab{i, i}), i));
    EnvP chain = list2env(many);
    // Dropping the vector's references first leaves the chain as the owner of its nodes, so the
    // reset really frees the full length.
    many.clear();
    chain.reset();
    ItyP t = mkItyVar(0, kNeq);
    // Each level refers to the previous one twice. The nodes are shared, so memory grows with n,
    // although written out as a tree the type would double in size at each level.
    for (int i = 0; i < n; ++i) t = mkItyCon(mkItySeqSeq({t, t}, i), mkItyConNam("List", false, i));
    t.reset();
}
