/*
 * Finds the event classes inside a type and states a proposition about the matching part of a
 * value for each. The walk goes through function types by applying the value to a fresh variable,
 * which becomes a quantifier, and through products by projecting with pi1 and pi2. Other types
 * yield nothing.
 */
#include "base/depth_guard.h"
#include "base/failures.h"
#include "translate/constants.h"
#include "translate/fresh.h"
#include "translate/library_objects.h"
#include "translate/library_terms.h"

namespace qx::tr {

using zarvo::mk_zarvo_term;
using zarvo::plainBterm;
using zarvo::zarvo_term;

namespace {

struct Walked {
    std::vector<Quantifier> quantifiers;
    std::vector<PropositionPair> propositions;
};

// Walks one type; a chain of function types is stepped through in a loop,
// products recurse on their nesting.
Walked walk(zarvo::NameSet& names, zarvo_term type, zarvo_term value, FreshNameCells& fresh) {
    ensureStackRoom();
    std::vector<Quantifier> q;  // oldest first; handed on newest first
    auto newestFirst = [&q] { return std::vector<Quantifier>(q.rbegin(), q.rend()); };
    for (;;) {
        const std::string& op = type.opname();
        if (op == "eclass") {
            zarvo_term c = classValueType(type);
            return {newestFirst(), {classPropositions(c, value)}};
        }
        if (op == "function") {
            // For A -> B -> Class C and value f, two rounds leave the value f v1 v2 and the
            // quantifiers, newest first, v2 of B and v1 of A.
            auto [domain, codomain] = simpleComponents(type, "dest_function");
            std::string v = newId(fresh);
            names.insert(v);
            q.push_back(Quantifier{domain, v});
            value = zarvo::mk_zarvo_apply_term(std::move(value), zarvo::mk_zarvo_variable_term(v));
            type = codomain;
            continue;
        }
        if (op == "product") {
            auto [first, second] = simpleComponents(type, "dest_product");
            Walked a = walk(names, first, mk_zarvo_term("pi1", {}, {plainBterm(value)}), fresh);
            Walked b = walk(names, second, mk_zarvo_term("pi2", {}, {plainBterm(value)}), fresh);
            // With no class on either side the quantifiers gathered so far are dropped too, though
            // their names stay in names.
            if (a.propositions.empty() && b.propositions.empty()) return {};
            Walked r;
            // The quantifiers outside the product come first, then those of the first component,
            // then those of the second; the propositions keep the same left-to-right order.
            r.quantifiers = newestFirst();
            r.quantifiers.insert(r.quantifiers.end(), a.quantifiers.begin(), a.quantifiers.end());
            r.quantifiers.insert(r.quantifiers.end(), b.quantifiers.begin(), b.quantifiers.end());
            r.propositions = std::move(a.propositions);
            r.propositions.insert(r.propositions.end(), b.propositions.begin(), b.propositions.end());
            return r;
        }
        return {};
    }
}

}  // namespace

ProgrammableProps mkProgrammableProps(zarvo::NameSet names, const zarvo_term& type, const zarvo_term& value,
                                      FreshNameCells& fresh) {
    // The walk must finish before names is moved out, since it adds each fresh variable to that
    // set.
    Walked w = walk(names, type, value, fresh);
    return {std::move(names), std::move(w.quantifiers), std::move(w.propositions)};
}

}  // namespace qx::tr
