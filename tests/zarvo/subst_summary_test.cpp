// Substitution passes by subterms its summary shows unchanged. Checked
// against a plain recursive substitution on random small terms full of
// shadowing, capture, second-order instances and malformed variables, with
// the caches of the same terms left in different states beforehand.
#include <gtest/gtest.h>

#include <random>

#include "base/failures.h"
#include "term_helpers.h"
#include "zarvo/terms/names.h"
#include "zarvo/terms/subst.h"

using namespace qx;
using namespace qx::zarvo;
using namespace qx::zarvo::testing;

namespace {

std::string txt(const zarvo_term& t) { return toStringAsciiTerm("", t); }

// ---- The reference: the substitution written down directly, recursive,
// with no cache and no pass-by.

NameSet refFree(const zarvo_term& t) {
    if (is_zarvo_variable_term(t)) return {dest_variable(t)};
    NameSet out;
    for (const auto& b : t.bterms())
        for (const auto& x : refFree(b.body))
            if (std::find(b.vars.begin(), b.vars.end(), x) == b.vars.end()) out.insert(x);
    return out;
}

NameSet itemFree(const zarvo_sub_item& item) {
    if (const FO_SUB* fo = std::get_if<FO_SUB>(&item)) return refFree(fo->term);
    const SO_SUB& so = std::get<SO_SUB>(item);
    return remove_list(refFree(so.tmpl.body), so.tmpl.vars);
}

zarvo_term refSubst(const zarvo_term& t, const zarvo_substitution& s) {
    if (is_zarvo_variable_term(t)) {
        auto [x, args] = dest_so_variable(t);
        auto it = s.find(x);
        if (it == s.end()) return t;
        if (const FO_SUB* fo = std::get_if<FO_SUB>(&it->second)) return fo->term;
        const SO_SUB& so = std::get<SO_SUB>(it->second);
        if (so.tmpl.vars.size() != args.size()) throw ZarvoMatch();
        zarvo_substitution inner;
        for (size_t j = 0; j < args.size(); ++j) inner.insert_or_assign(so.tmpl.vars[j], FO_SUB{var(args[j])});
        return refSubst(so.tmpl.body, inner);
    }
    NameSet F;
    for (const auto& [k, item] : s) F.merge(itemFree(item));
    std::vector<zarvo_bterm> out;
    for (const auto& b : t.bterms()) {
        zarvo_substitution inner = s;
        for (const auto& w : b.vars) inner.erase(w);
        NameSet A = F;
        A.merge(refFree(b.body));
        std::vector<std::string> names = b.vars;
        for (size_t i = 0; i < names.size(); ++i) {
            if (!F.count(b.vars[i])) continue;
            std::string c = b.vars[i] + "'";
            auto taken = [&](const std::string& n) {
                return A.count(n) || std::find(b.vars.begin(), b.vars.end(), n) != b.vars.end() ||
                       std::find(names.begin(), names.begin() + long(i), n) != names.begin() + long(i);
            };
            while (taken(c)) c += "'";
            names[i] = c;
            inner.insert_or_assign(b.vars[i], FO_SUB{var(c)});
        }
        out.push_back({refSubst(b.body, inner), names});
    }
    return mk_zarvo_term_op(t.op(), std::move(out));
}

// The implementation reads the free variables of every item first, so a
// malformed item fails even where the term has no binder.
zarvo_term refSubstTop(const zarvo_term& t, const zarvo_substitution& s) {
    for (const auto& [k, item] : s) itemFree(item);
    return refSubst(t, s);
}

// ---- Random terms, rebuilt alike from the same seed.

class Gen {
public:
    explicit Gen(unsigned seed) : r_(seed) {}

    zarvo_term term(int depth) {
        int k = pick(depth <= 0 ? 3 : 9);
        switch (k) {
            case 0: return var(name());
            case 1: return num(pick(3));
            case 2: return pick(40) == 0 ? malformed() : var(name());
            case 3: return lam(name(), term(depth - 1));
            case 4: return app(term(depth - 1), term(depth - 1));
            case 5: {
                std::vector<std::string> vs;
                for (int i = pick(3); i >= 0; --i) vs.push_back(name());
                return binds(vs, term(depth - 1), "spread");
            }
            case 6: {
                std::vector<zarvo_bterm> args;
                for (int i = pick(3); i > 0; --i) args.push_back(plainBterm(var(name())));
                return mk_zarvo_term("variable", {{"v", name()}}, std::move(args));
            }
            case 7: return mk_zarvo_term("pair", {}, {plainBterm(term(depth - 1)), plainBterm(term(depth - 1))});
            default: return lam(name(), lam(name(), term(depth - 1)));
        }
    }
    zarvo_substitution subst() {
        zarvo_substitution s;
        for (int i = pick(3); i >= 0; --i) {
            if (pick(4) == 0) {
                std::vector<std::string> ps;
                for (int j = pick(3); j > 0; --j) ps.push_back(name());
                s.insert_or_assign(name(), SO_SUB{{term(1), ps}});
            } else {
                s.insert_or_assign(name(), FO_SUB{term(pick(2))});
            }
        }
        return s;
    }
    int pick(int n) { return int(r_() % unsigned(n)); }

private:
    std::string name() {
        static const char* names[] = {"x", "y", "x'", "y'", "z", "", "x''"};
        return names[pick(7)];
    }
    // Each shape on which the walk, or fo_free_vars, fails.
    zarvo_term malformed() {
        switch (pick(4)) {
            case 0: return mk_zarvo_term("variable", {}, {});
            case 1: return leaf("variable", "t", "x");
            case 2: return mk_zarvo_term("variable", {{"v", "x"}}, {plainBterm(app(var("a"), var("b")))});
            default: return mk_zarvo_term("variable", {{"v", "y"}}, {zarvo_bterm{var("a"), {"q"}}});
        }
    }
    std::mt19937 r_;
};

// The text of the result, or "fails".
template <class F>
std::string outcome(F f) {
    try {
        return txt(f());
    } catch (const Failure&) {
        return "fails";
    }
}

// Leaves the caches of t in a random state: asks for the free variables of
// some subterms and substitutes into some, as earlier evaluation steps do.
void touch(const zarvo_term& t, Gen& g) {
    std::vector<const zarvo_term*> todo{&t};
    while (!todo.empty()) {
        const zarvo_term* u = todo.back();
        todo.pop_back();
        switch (g.pick(4)) {
            case 0:
                try {
                    fo_free_vars(*u);
                } catch (const Failure&) {
                }
                break;
            case 1: outcome([&] { return subst_term(*u, g.subst()); }); break;
            case 2: summarise(*u); break;
            default: break;
        }
        if (!is_zarvo_variable_term(*u))
            for (const auto& b : u->bterms()) todo.push_back(&b.body);
    }
}

}  // namespace

TEST(SubstSummary, SameAsPlainSubstitutionWhateverTheCaches) {
    int failing = 0, changed = 0;
    for (unsigned seed = 1; seed <= 3000; ++seed) {
        Gen a(seed), b(seed), c(seed);
        zarvo_term fresh = a.term(5), touched = b.term(5), plain = c.term(5);
        zarvo_substitution s = a.subst();
        b.subst();
        c.subst();
        Gen toucher(seed * 7919u);
        touch(touched, toucher);
        const std::string expected = outcome([&] { return refSubstTop(plain, s); });
        EXPECT_EQ(outcome([&] { return subst_term(fresh, s); }), expected) << "seed " << seed << ": " << txt(plain);
        EXPECT_EQ(outcome([&] { return subst_term(touched, s); }), expected) << "seed " << seed << ": " << txt(plain);
        // Asked again, with the caches the first call left.
        EXPECT_EQ(outcome([&] { return subst_term(fresh, s); }), expected) << "seed " << seed;
        failing += expected == "fails";
        changed += expected != "fails" && expected != txt(plain);
    }
    // The random terms reach every kind of outcome.
    EXPECT_GT(failing, 100);
    EXPECT_GT(changed, 500);
}

TEST(SubstSummary, BodiesWithMoreFreeNamesThanTheSummaryKeeps) {
    // Binders over bodies with many free names: the renaming asks the body
    // whether a candidate is free without a small set to look in, after
    // subterms before it were passed by.
    auto many = [](const std::string& extra) {
        zarvo_term t = var(extra);
        for (int i = 0; i < 40; ++i) t = app(var("v" + std::to_string(i)), t);
        return app(t, var("x"));
    };
    // y'' is free in the subterm passed by, bound (so still in the mask)
    // or free in the body.
    zarvo_term passed = lam("q", app(var("q"), var("y''")));
    for (const char* extra : {"y'", "y''", "w"}) {
        for (bool asked : {false, true}) {
            zarvo_term body = lam("y", lam("y'", app(lam("y''", many(extra)), many(extra))));
            // Twice: the second time the index is there when passing by.
            zarvo_term t = mk_zarvo_term(
                "quad", {}, {plainBterm(passed), plainBterm(body), plainBterm(passed), plainBterm(body)});
            if (asked) fo_free_vars(t.bterms()[1].body.bterms()[0].body);
            zarvo_substitution s{{"x", FO_SUB{app(var("y"), var("y'"))}}};
            EXPECT_EQ(txt(subst_term(t, s)), txt(refSubstTop(t, s))) << extra;
        }
    }
}

TEST(SubstSummary, MalformedVariableFarFromTheSubstitutedNameStillFails) {
    const zarvo_term badArg = mk_zarvo_term("variable", {{"v", "f"}}, {plainBterm(app(var("a"), var("b")))});
    const zarvo_term noParam = mk_zarvo_term("variable", {}, {});
    for (const zarvo_term& bad : {badArg, noParam}) {
        // Deep under binders, in a subterm where x never occurs.
        zarvo_term inner = bad;
        for (int i = 0; i < 1000; ++i) inner = lam("y", app(inner, num(i)));
        zarvo_term t = app(var("x"), inner);
        zarvo_substitution s{{"x", FO_SUB{num(5)}}};
        EXPECT_THROW(subst_term(t, s), Failure);
        EXPECT_THROW(subst_term(t, {}), Failure);
        // Once summarised and asked about, it fails all the same.
        summarise(t);
        try {
            fo_free_vars(inner);
        } catch (const Impossible&) {
        }
        EXPECT_THROW(subst_term(t, s), Failure);
        EXPECT_THROW(subst_term(inner, s), Failure);
    }
    // An argument that binds a name, or is no variable term, fails as before.
    EXPECT_THROW(subst_term(lam("z", badArg), {{"q", FO_SUB{num(1)}}}), ZarvoMatch);
}

TEST(SubstSummary, UnchangedSubtermsAreTheSameNodes) {
    // A long chain that binds x at every level: substituting x, or a name
    // captured by its binders, gives back the same nodes below the top.
    zarvo_term chain = var("x");
    for (int i = 0; i < 20000; ++i) chain = lam("x", app(chain, var("k")));
    zarvo_term t = app(var("x"), chain);
    zarvo_term r = subst_term(t, {{"x", FO_SUB{var("y")}}});
    EXPECT_TRUE(r.bterms()[1].body.sameNode(chain));
    EXPECT_EQ(txt(r.bterms()[0].body), txt(var("y")));
    // k is free everywhere: each level changes, none is renamed.
    zarvo_term all = subst_term(chain, {{"k", FO_SUB{num(1)}}});
    EXPECT_EQ(fo_free_vars(all), NameSet{});
    EXPECT_EQ(fo_free_vars(chain), NameSet{"k"});
    // A binder above it is renamed; the chain binds no name of F.
    zarvo_term cap = subst_term(lam("w", app(var("z"), chain)), {{"z", FO_SUB{var("w")}}});
    EXPECT_EQ(cap.bterms()[0].vars, std::vector<std::string>{"w'"});
    EXPECT_TRUE(cap.bterms()[0].body.bterms()[1].body.sameNode(chain));
}
