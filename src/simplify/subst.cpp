/*
 * Replaces variable expressions by the terms a map assigns to them, respecting scope. The
 * recursion narrows the map at each binding construct it recognises, so shadowed names stay
 * untouched, and passes it unchanged through other nodes. Binders are not renamed: a replacement
 * must not mention an identifier bound around the place it lands in. The simplifier's wrap and
 * renamed meet this by substituting a single variable drawn from freshId.
 */
#include "simplify/subst.h"

#include "base/depth_guard.h"
#include "base/failures.h"
#include "simplify/nodes.h"

namespace qx {

namespace {

SubstMap without(const SubstMap& sigma, const VidSet& bound) {
    SubstMap rest;
    for (const auto& [k, v] : sigma)
        if (!bound.count(k)) rest.emplace_hint(rest.end(), k, v);
    return rest;
}

VidSet unionOf(VidSet a, const VidSet& b) {
    a.insert(b.begin(), b.end());
    return a;
}

}  // namespace

// Yields what the binding introduces for its surroundings, taken from the first child alone.
// Function parameters are not included, since they scope over the binding's own body.
VidSet getIdentsBind(const Term& b, std::ostream& out) {
    const size_t n = b.children.size();
    const bool shaped = (b.kind == BIND_PAT && n == 2) || (b.kind == BIND_DEC && n == 3) ||
                        (b.kind == BIND_TDEC && n == 4) || (b.kind == BIND_IOP && n == 4) ||
                        (b.kind == BIND_TIOP && n == 5);
    if (!shaped) simp::dumpFailure(out, b, "term has an unexpected format");
    return getVIdentsTerm(*b.children.front());
}

TermP substIdentsTerm(const TermP& np, const SubstMap& sigma, std::ostream& out) {
    ensureStackRoom();
    const Term& n = *np;
    const TermList& c = n.children;
    auto sub = [&](size_t i, const SubstMap& s) { return substIdentsTerm(c[i], s, out); };
    auto subBody = [&](size_t i, const VidSet& bound) { return sub(i, without(sigma, bound)); };
    switch (c.size()) {
        case 1:
            if (n.kind == ATEXP_ID) {
                if (c[0]->kind != ID_VID) throw Impossible("wrong term format");
                auto hit = sigma.find(c[0]->value);
                // An unmapped variable returns the same node. A hit is parenthesised because the
                // replacement is a full expression in an atomic position.
                if (hit == sigma.end()) return np;
                return simp::fresh(ATEXP_PAREN, {hit->second});
            }
            break;
        case 2:
            if (n.kind == EXP_LAMBDA || n.kind == MRULE_M)
                return simp::rebuilt(n, {c[0], subBody(1, getVIdentsTerm(*c[0]))});
            if (n.kind == EXP_LET) {
                VidSet bound = getIdentsBind(*c[0], out);
                // A plain let does not scope over its own binding, so that part gets the full map:
                // with x mapped to z, "let x = x in x" becomes "let x = (z) in x".
                TermP b = sub(0, sigma);
                return simp::rebuilt(n, {b, subBody(1, bound)});
            }
            if (n.kind == EXP_LETR) {
                // A recursive binding sees its own names, so they leave the map for both parts.
                SubstMap inner = without(sigma, getIdentsBind(*c[0], out));
                TermP b = sub(0, inner);
                return simp::rebuilt(n, {b, sub(1, inner)});
            }
            if (n.kind == EXP_WHERE) {
                VidSet bound = getIdentsBind(*c[1], out);
                TermP e = subBody(0, bound);
                return simp::rebuilt(n, {e, sub(1, sigma)});
            }
            break;
        case 3:
            if (n.kind == EXP_BINDING) {
                TermP e1 = sub(0, sigma);
                return simp::rebuilt(n, {e1, c[1], subBody(2, getVIdentsTerm(*c[1]))});
            }
            // Parameters shadow the map inside the function body only; the name and the parameter
            // list are kept as they are.
            if (n.kind == BIND_DEC) return simp::rebuilt(n, {c[0], c[1], subBody(2, getVIdentsTerm(*c[1]))});
            break;
        case 4:
            if (n.kind == BIND_TDEC)
                return simp::rebuilt(n, {c[0], c[1], c[2], subBody(3, getVIdentsTerm(*c[1]))});
            if (n.kind == BIND_IOP)
                return simp::rebuilt(
                    n, {c[0], c[1], c[2], subBody(3, unionOf(getVIdentsTerm(*c[1]), getVIdentsTerm(*c[2])))});
            break;
        case 5:
            if (n.kind == BIND_TIOP)
                return simp::rebuilt(n, {c[0], c[1], c[2], c[3],
                                         subBody(4, unionOf(getVIdentsTerm(*c[1]), getVIdentsTerm(*c[2])))});
            break;
        default: break;
    }
    TermList out2;
    out2.reserve(c.size());
    for (size_t i = 0; i < c.size(); ++i) out2.push_back(sub(i, sigma));
    return simp::rebuilt(n, std::move(out2));
}

}  // namespace qx
