// Simultaneous, capture-avoiding substitution of terms for the free
// variables of a term, with second-order templates.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "zarvo/terms/term.h"

namespace qx::zarvo {

// The variable becomes this term.
struct FO_SUB {
    zarvo_term term;
};
// An instance x[y1; ...; yk] becomes the template's body with its k bound
// names replaced by the variables y1 ... yk.
struct SO_SUB {
    zarvo_bterm tmpl;
};
using zarvo_sub_item = std::variant<FO_SUB, SO_SUB>;

// Variable names (String order) to what replaces them.
using zarvo_substitution = std::map<std::string, zarvo_sub_item>;

// t with every free variable in the domain of sigma replaced at once (a
// replacement is never substituted into). Bound names that occur free in
// some item are renamed by appending apostrophes, the fewest that give a
// name free in no item, not free in the body, and not among the other
// names of the same bound term, old or new. Unchanged subterms are shared.
// The free-variable sets of the items are taken from their nodes' caches,
// so an item is walked at most once however often it is substituted.
// Walks without recursion. Failures: ZarvoMatch for a malformed variable
// term or a second-order instance whose arity differs from its template's;
// Impossible "dest_variable" from a malformed variable in an argument.
zarvo_term subst_term(const zarvo_term& t, const zarvo_substitution& sigma);

// The name of a variable term and the names of its arguments (the bodies
// of its bound terms, each a variable term under a bound term that binds
// nothing). ZarvoMatch on any other shape.
std::pair<std::string, std::vector<std::string>> dest_so_variable(const zarvo_term& t);

// The set without the listed names (absent ones ignored).
NameSet remove_list(NameSet set, const std::vector<std::string>& names);

}  // namespace qx::zarvo
