// Replacing the free occurrences of identifiers in expressions and bindings,
// respecting the constructs that bind the same identifiers again.
#pragma once
#include <iosfwd>
#include <map>
#include <string>

#include "syntax/free_ids.h"
#include "syntax/term.h"

namespace qx {

using SubstMap = std::map<std::string, TermP, std::less<>>;

// node with every free occurrence of a key of sigma (an ATEXP_ID over that
// identifier) replaced by the parenthesised expression of its entry. The
// replacement expressions are not substituted into. Only an ATEXP_ID
// without an entry comes back as the same object; everything else is
// rebuilt. `out` receives the dump of a malformed binding.
TermP substIdentsTerm(const TermP& node, const SubstMap& sigma, std::ostream& out);

// The value identifiers that a binding binds: those of its first child.
// Any node but the five binding shapes is dumped and fails with
// "term has an unexpected format".
VidSet getIdentsBind(const Term& binding, std::ostream& out);

}  // namespace qx
