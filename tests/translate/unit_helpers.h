// A translation context over hand-built trees, with types recorded by hand
// for chosen node labels.
#pragma once
#include <memory>
#include <sstream>
#include <string>

#include "../common/test_sizes.h"
#include "../syntax/tree_helpers.h"
#include "translate_helpers.h"

namespace qx::test {

struct HandContext {
    tr::ConstantTerms constants;
    TranslationCells cells;
    std::ostringstream out;
    tr::TranslationContext ctx{constants, cells.freshNames, out};
    std::shared_ptr<RunMaps> maps = std::make_shared<RunMaps>();
    Trees t;

    // A fresh stream; `used` are the program's identifiers.
    explicit HandContext(std::vector<std::string> used = {}) {
        TermList ids;
        for (auto& u : used) ids.push_back(t.var(u));
        resetFreshNames(cells.freshNames, *t.node(EXP_ATEXP, std::move(ids)));
        UniEnv u;
        u.run = maps;
        ctx.solvedEnvironment = Solved{u};
        enterBuiltinConstants(ctx);
    }
    // The node with this label has type ty.
    void typeOf(const TermP& node, ItyP ty) {
        const int32_t v = 100000 + node->label;
        maps->labTypes[node->label] = {v, node->label};
        maps->uni.tyvarSubst[v] = std::move(ty);
    }
    // The term, or the failure as KIND "message".
    std::string tr(const TermP& e) {
        std::string r;
        runWithLargeStack([&] {
            r = outcomeText([&] { return tr::toZarvoTerm(e, ctx); });
            return 0;
        });
        return r;
    }
    // The term itself (the writer's text of a long chain is quadratic in
    // its length, being indented by depth).
    zarvo::zarvo_term term(const TermP& e) {
        std::optional<zarvo::zarvo_term> r;
        runWithLargeStack([&] {
            r = tr::toZarvoTerm(e, ctx);
            return 0;
        });
        return *r;
    }
    std::string printed() {
        std::string s = out.str();
        out.str("");
        return s;
    }

    TermP num(const std::string& n) { return t.node(EXP_ATEXP, {t.node(ATEXP_SCON, {t.node(SCON_INT, {}, n)})}); }
    TermP atom(const std::string& a) { return t.node(EXP_ATEXP, {t.node(ATEXP_SCON, {t.node(SCON_ATOM, {}, a)})}); }
    TermP wild() { return t.node(PAT_ATPAT, {t.node(ATPAT_WILD)}); }
    TermP rule(TermP casepat, TermP e) { return t.node(MRULE_M, {std::move(casepat), std::move(e)}); }
    TermP plainRule(TermP pat, TermP e) { return rule(t.node(CASEPAT_PAT, {std::move(pat)}), std::move(e)); }
    TermP caseOf(TermP s, TermList rules) { return t.node(EXP_CASE, {std::move(s), t.node(MATCH_M, std::move(rules))}); }
    TermP atoms(const std::string& v) { return t.node(ATOMS_ATOMS, {}, v); }
    TermP exp(uint8_t kind, TermList cs, std::string value = "") {
        return t.node(EXP_ATEXP, {t.node(kind, std::move(cs), std::move(value))});
    }
};

// Internal types, as the solver leaves them.
inline ItyP tv(int32_t n) { return mkItyVar(n, kNeq); }
inline ItyP etv(const std::string& name, int32_t label) { return mkItyEtv(name, label); }
inline ItyP dep(ItyP t, int32_t l) { return mkItyDep(std::move(t), l); }
inline ItyP con(const std::string& name, ItyList args = {}) {
    return mkItyCon(mkItySeqSeq(std::move(args), 0), mkItyConNam(name, true, 0));
}
inline ItyP arrow(ItyP a, ItyP b) { return mkArrowIty(0, std::move(a), std::move(b)); }
inline ItyP orType(ItyList alts, int32_t orVar) { return mkItyOr(OrSeq{mkItySeqSeq(std::move(alts), 0), orVar, 0}); }
inline ItyP tInt() { return con("Int"); }
inline ItyP tBool() { return con("Bool"); }

}  // namespace qx::test
