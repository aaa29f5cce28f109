#include "simplify/pattern_let.h"

#include <vector>

#include "base/depth_guard.h"
#include "base/failures.h"
#include "simplify/fresh_names.h"
#include "simplify/nodes.h"
#include "simplify/subst.h"
#include "syntax/free_ids.h"

namespace qx {

using simp::fresh;

namespace {

bool isParameter(const SimplifyContext& ctx, const std::string& v) {
    return ctx.cells.declaredParameters.count(v) != 0;
}

TermP renamed(SimplifyContext& ctx, const TermP& body, const std::string& from, const std::string& to) {
    return substIdentsTerm(body, SubstMap{{from, simp::varExp(to)}}, ctx.out);
}

// EXP_LET [BIND_PAT [pattern, bound], body].
TermP patternLet(TermP pattern, TermP bound, TermP body) {
    return fresh(EXP_LET, {fresh(BIND_PAT, {std::move(pattern), std::move(bound)}), std::move(body)});
}

// The tuple rule. Components are named from the last to the first, each
// inside the body built so far. A fresh name that the body comes to refer
// to (the variable an inner tuple is matched against, or the new name of a
// parameter name the body uses) must not be bound again around that
// reference: it avoids, besides the body, every identifier of the
// components still to come (their inner lets will enclose it) and the
// names already given to the components after it (the flat tuple binds
// them together).
TermP tupleLet(SimplifyContext& ctx, const TermP& body, const Term& tuple, const TermP& bound) {
    const TermList& comps = tuple.children;
    std::vector<std::string> names(comps.size());
    TermP current = body;
    for (size_t i = comps.size(); i-- > 0;) {
        const TermP& x = comps[i];
        const Term& r = *simp::throughPatternWrappers(x);
        const bool identifier = r.kind == ATPAT_ID && r.children.size() == 1;
        std::string param;
        if (identifier) {
            const std::string& v = simp::identifierValue(*r.children[0]);
            if (!isParameter(ctx, v)) {
                names[i] = v;
                continue;
            }
            param = v;
        }
        VidSet avoid = getVIdentsTerm(*current);
        const bool referenced = identifier ? avoid.count(param) != 0 : r.kind == ATPAT_TUPLE;
        if (referenced) {
            for (size_t j = 0; j < i; ++j) avoid.merge(getVIdentsTerm(*comps[j]));
            avoid.insert(names.begin() + i + 1, names.end());
        }
        std::string y = freshId(ctx.cells.freshNames, "z", avoid);
        current = identifier ? renamed(ctx, current, param, y) : patToLet(ctx, current, x, simp::varExp(y));
        names[i] = std::move(y);
    }
    TermList pats;
    pats.reserve(names.size());
    for (const auto& n : names) pats.push_back(idToDumPat(n));
    return patternLet(fresh(PAT_ATPAT, {fresh(ATPAT_TUPLE, std::move(pats))}), bound, std::move(current));
}

}  // namespace

TermP idToDumPat(const std::string& name) { return simp::idPat(name); }

std::pair<TermP, std::string> patToId(SimplifyContext& ctx, const TermP& body, const TermP& pattern) {
    const Term& r = *simp::throughPatternWrappers(pattern);
    if (r.kind == ATPAT_ID && r.children.size() == 1) {
        const std::string& v = simp::identifierValue(*r.children[0]);
        if (!isParameter(ctx, v)) return {body, v};
        std::string z = freshId(ctx.cells.freshNames, "z", getVIdentsTerm(*body));
        TermP b = renamed(ctx, body, v, z);
        return {std::move(b), std::move(z)};
    }
    std::string z = freshId(ctx.cells.freshNames, "z", getVIdentsTerm(*body));
    return {patternLet(pattern, simp::varExp(z), body), std::move(z)};
}

TermP patToLet(SimplifyContext& ctx, const TermP& body, const TermP& pattern, const TermP& bound) {
    ensureStackRoom();
    const Term& p = *simp::lookThrough(pattern, {PAT_ATPAT, ATPAT_PAREN});
    const size_t n = p.children.size();
    switch (p.kind) {
        case ATPAT_ID:
            if (n != 1) break;
            return patternLet(idToDumPat(simp::identifierValue(*p.children[0])), bound, body);
        case ATPAT_WILD:
        case ATPAT_LWILD:
            if (n != 0) break;
            return body;
        case ATPAT_TUPLE:
            if (n == 0) throw Unimplemented("");
            return tupleLet(ctx, body, p, bound);
        case ATPAT_STRUC:
            if (n != 1) break;
            throw Unimplemented("");
        case PAT_APP: throw Unimplemented("");
        case PAT_CONS:
            if (n != 2) break;
            throw Unimplemented("");
        case ATPAT_LIST: throw Impossible("");
        case ATPAT_SCON:
            if (n != 0) break;
            throw Impossible("");
        case PAT_TYPED:
            simp::dumpFailure(ctx.out, p, "we should have get rid of all explicit type constraints", true);
        default: break;
    }
    simp::dumpFailure(ctx.out, p, "term is not a pattern", true);
}

}  // namespace qx
