/*
 * Decides whether a term is a finished value and strips library wrappers from terms. The value
 * test walks the term with its own stack and asks a lookup table, built once from the list of
 * canonical names, about each operator; stripping is left to the generic term rewriter.
 */
#include "zarvo/eval/eval_values.h"


#include "zarvo/eval/eval.h"
#include "zarvo/eval/name_table.h"
#include "zarvo/eval/term_rewrite.h"

namespace qx::zarvo {

const std::vector<std::string>& canonical_operators() {
    static const std::vector<std::string> names = {
        "pair", "lambda", "inl",  "inr",  "nil",     "cons",  "natural_number", "axiom",
        "token", "equal", "union", "product", "function", "list", "isect",      "int",
        "atom",  "atomn", "set",   "rec",     "quotient", "subtype_rel", "tunion"};
    return names;
}

bool isCanonicalOperator(const std::string& name) {
    static const NameTable<bool> table = [] {
        NameTable<bool> t{};
        // The table keeps views, so n must be a reference into the static list; a copy would leave
        // the keys dangling.
        for (const auto& n : canonical_operators()) t.add(n, true);
        return t;
    }();
    return table.find(name) != nullptr;
}

bool is_complete_primitive_value(const zarvo_term& root) {
    // Depth first, left to right, as the recursive definition reads: the
    // first body that is no value, or the first malformed one, decides.
    std::vector<const zarvo_term*> todo{&root};
    while (!todo.empty()) {
        const zarvo_term& t = *todo.back();
        todo.pop_back();
        const auto& bs = t.bterms();
        const std::string& op = t.opname();
        if (op == "closure") {
            if (bs.empty() || !bs[0].vars.empty()) throw ZarvoMatch();
            todo.push_back(&bs[0].body);
        } else if (isCanonicalOperator(op)) {
            // Pushed in reverse so the leftmost is examined first. The order shows: a pair of a
            // variable and a malformed minus returns false, while the swapped pair throws
            // ZarvoMatch.
            for (size_t i = bs.size(); i-- > 0;)
                if (bs[i].vars.empty()) todo.push_back(&bs[i].body);
        } else if (op == "minus") {
            if (!t.params().empty() || bs.size() != 1 || !bs[0].vars.empty()) throw ZarvoMatch();
            if (bs[0].body.opname() != "natural_number") return false;
            todo.push_back(&bs[0].body);
        } else {
            return false;
        }
    }
    return true;
}

zarvo_term strip_ilib(const zarvo_term& root) {
    // A "!library" node gives way to its first subterm, stripped in turn.
    auto firstSubterm = [](const zarvo_term& t) -> const zarvo_term* {
        if (t.opname() != "!library") return nullptr;
        if (t.bterms().empty()) throw EmptyListFailure();
        return &t.bterms()[0].body;
    };
    // Replacements are rewritten in turn, so !library(!library(3; L); M) becomes 3 without
    // visiting L or M. The last flag also gives every kept node the opid kind "OPID".
    return rewriteTerm(root, firstSubterm, false, true);
}

}  // namespace qx::zarvo
