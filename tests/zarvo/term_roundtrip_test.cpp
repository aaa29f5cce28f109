// Every term the writer writes reads back as the same term, whatever its
// strings hold.
#include <gtest/gtest.h>

#include <random>

#include "term_helpers.h"

using namespace qx;
using namespace qx::zarvo;
using namespace qx::zarvo::testing;

namespace {

// Exact equality: same opids (kind and value), parameters, bound names and
// bodies. Iterative.
bool sameTerm(const zarvo_term& a, const zarvo_term& b) {
    // The list holds pointers into a and b, not copies, and replaces recursion so that the chain
    // of 3000 nested terms built below does not use up the call stack.
    std::vector<std::pair<const zarvo_term*, const zarvo_term*>> todo{{&a, &b}};
    while (!todo.empty()) {
        auto [x, y] = todo.back();
        todo.pop_back();
        // The list lengths must be compared here, because the loop below indexes both lists by the
        // length of x's.
        if (x->opid() != y->opid() || x->params() != y->params() || x->bterms().size() != y->bterms().size())
            return false;
        for (size_t i = 0; i < x->bterms().size(); ++i) {
            if (x->bterms()[i].vars != y->bterms()[i].vars) return false;
            todo.push_back({&x->bterms()[i].body, &y->bterms()[i].body});
        }
    }
    return true;
}

// Makes random terms. Every draw comes from the one engine, so a seed gives the same terms again
// only while the order and number of draws stay the same.
class Gen {
public:
    explicit Gen(uint32_t seed) : rng_(seed) {}

    std::string str() {
        static const char* const kSpecial[] = {"", "bound_id", "\\x", "\\", "a\\", "\\x41", "a\\ b", "OPID",
                                               "!wf", "v", "x y", ";", ":", "\\\\:", "\x04", "\\x4"};
        // One draw in four takes a string from the table and one in four takes 0 to 5 arbitrary
        // bytes, zero bytes included. The other half take 1 to 5 characters from a set of ten.
        switch (below(4)) {
            case 0: return kSpecial[below(sizeof kSpecial / sizeof *kSpecial)];
            case 1: {
                std::string s;
                for (int n = int(below(6)); n > 0; --n) s += char(below(256));
                return s;
            }
            default: {
                std::string s;
                // The 10 must match the number of characters in the literal, where the escaped
                // backslash counts as one.
                for (int n = 1 + int(below(5)); n > 0; --n) s += "abxyz_'!`\\"[below(10)];
                return s;
            }
        }
    }

    // The depth bounds the recursion: term(0) has no subterms, and each level above it has at most
    // three. A term(5) therefore has at most 1+3+9+27+81+243 = 364 nodes.
    zarvo_term term(int depth) {
        std::vector<zarvo_parameter> ps;
        for (int n = int(below(3)); n > 0; --n) ps.push_back({str(), str()});
        std::vector<zarvo_bterm> bs;
        if (depth > 0)
            for (int n = int(below(4)); n > 0; --n) {
                std::vector<std::string> vars;
                if (below(2))
                    for (int k = 1 + int(below(3)); k > 0; --k) vars.push_back(str());
                bs.push_back({term(depth - 1), std::move(vars)});
            }
        std::string name = below(5) == 0 ? "bound_id" : str();
        return mk_zarvo_term_op({std::move(ps), {str(), std::move(name)}}, std::move(bs));
    }

    // Gives a value from 0 to n-1, so n must not be zero.
    uint32_t below(uint32_t n) { return uint32_t(rng_() % n); }

private:
    std::mt19937 rng_;
};

void expectRoundTrip(const std::vector<zarvo_term>& ts) {
    // A failed ASSERT returns from this helper only, so a caller's loop goes on with its next
    // round. The size check guards the indexing of r.terms below.
    ReadResult r = readText(fileText(ts));
    ASSERT_EQ(r.failure, "");
    ASSERT_EQ(r.console, "");
    ASSERT_EQ(r.terms.size(), ts.size());
    for (size_t i = 0; i < ts.size(); ++i)
        EXPECT_TRUE(sameTerm(r.terms[i], ts[i])) << toStringAsciiTerm("", ts[i]);
}

}  // namespace

TEST(TermRoundTrip, RandomTerms) {
    Gen g(20261226);
    for (int round = 0; round < 300; ++round) {
        std::vector<zarvo_term> ts;
        for (int n = 1 + int(g.below(4)); n > 0; --n) ts.push_back(g.term(int(g.below(6))));
        expectRoundTrip(ts);
    }
}

TEST(TermRoundTrip, DeepAndWide) {
    Gen g(7);
    zarvo_term deep = g.term(1);
    // Each step wraps the term so far once more. Steps divisible by 3 bind a name, by 5 add a
    // second subterm, and by 7 use the name bound_id, so step 0 does all three and step 15 the
    // first two.
    for (int i = 0; i < 3000; ++i) {
        std::vector<zarvo_bterm> bs{{deep, i % 3 ? std::vector<std::string>{} : std::vector<std::string>{g.str()}}};
        if (i % 5 == 0) bs.push_back(plainBterm(g.term(1)));
        deep = mk_zarvo_term(i % 7 ? "cons" : "bound_id", {}, std::move(bs));
    }
    std::vector<zarvo_bterm> wide;
    for (int i = 0; i < 5000; ++i) wide.push_back({g.term(1), i % 2 ? std::vector<std::string>{g.str()} : std::vector<std::string>{}});
    expectRoundTrip({deep, mk_zarvo_term("wide", {}, std::move(wide))});
}
