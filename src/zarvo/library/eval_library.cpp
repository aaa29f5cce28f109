/*
 * Offers three steps from a flat object list to the nested library term: filter to abstractions
 * and "_wf" theorems, pair neighbours, then fold the pairs. The filter accepts an abstraction by
 * its operator name, so the full shape is checked only when the fold takes it apart. Theorems
 * serve the alternation check; the fold reads just the abstractions.
 */
#include "zarvo/library/eval_library.h"

namespace qx::zarvo {

bool is_zarvo_iwftheorem_term(const zarvo_term& t) {
    if (t.opname() != "!theorem" || t.params().size() != 1) return false;
    const zarvo_parameter& p = t.params()[0];
    if (p.kind != "t" || !p.value.ends_with("_wf")) return false;
    return t.bterms().size() == 1 && t.bterms()[0].vars.empty();
}

std::vector<zarvo_term> keepAbsWf(const std::vector<zarvo_term>& objects) {
    std::vector<zarvo_term> kept;
    for (const auto& o : objects)
        if (o.opname() == "!abstraction" || is_zarvo_iwftheorem_term(o)) kept.push_back(o);
    return kept;
}

std::vector<AbstractionPair> pairAbsWf(const std::vector<zarvo_term>& objects) {
    // An odd count cannot alternate, and refusing it first keeps objects[i + 1] in range below.
    if (objects.size() % 2 != 0) throw Impossible("pairAbsWf");
    std::vector<AbstractionPair> pairs;
    pairs.reserve(objects.size() / 2);
    for (size_t i = 0; i < objects.size(); i += 2) {
        if (objects[i].opname() != "!abstraction" || !is_zarvo_iwftheorem_term(objects[i + 1]))
            throw Impossible("pairAbsWf");
        pairs.push_back({objects[i], objects[i + 1]});
    }
    return pairs;
}

AbstractionSides dest_iabstraction(const zarvo_term& t) {
    const auto& bs = t.bterms();
    if (t.opname() != "!abstraction" || !t.params().empty() || bs.size() != 3)
        throw Impossible("dest_iabstraction");
    for (const auto& b : bs)
        if (!b.vars.empty()) throw Impossible("dest_iabstraction");
    // The first subterm must bind nothing but is otherwise ignored.
    return {bs[1].body, bs[2].body};
}

zarvo_term terms2lib_rev(const std::vector<AbstractionPair>& pairs) {
    // Take every abstraction apart first: a malformed one anywhere fails
    // the whole call. Then fold from the innermost entry outwards.
    std::vector<AbstractionSides> sides;
    sides.reserve(pairs.size());
    for (const auto& p : pairs) sides.push_back(dest_iabstraction(p.abstraction));
    // The empty "!library" is the innermost end: with two pairs the loop wraps the second around
    // it, then the first. No pairs give just this term.
    zarvo_term lib = mk_zarvo_term("!library", {}, {});
    for (size_t i = sides.size(); i-- > 0;)
        lib = mk_zarvo_term("!library", {},
                            {plainBterm(sides[i].lhs), plainBterm(sides[i].rhs), plainBterm(std::move(lib))});
    return lib;
}

}  // namespace qx::zarvo
