// Fresh binder names, identifiers of binder patterns, and the scoped entry of
// bound names.
#pragma once
#include <iosfwd>
#include <string>

#include "translate/context.h"

namespace qx::tr {

// The next name of the stream that no identifier of the program and no
// earlier fresh name has taken; it joins the used set.
std::string newId(FreshNameCells& cells);

// The identifier of a pattern that is an identifier under PAT_ATPAT,
// ATPAT_PAREN and ATPAT_STRUC wrappers. Any other pattern: the call site, a
// newline and the pattern's text are written and flushed, then Impossible "".
std::string getPatIdent(const Term& pattern, int callSite, std::ostream& out);

// A name bound over a scope: entered when absent, and on leave removed only
// when this entry added it.
class ScopedName {
public:
    ScopedName(VidSet& bound, std::string name);
    // Throws Impossible "rmBound" when the name has gone meanwhile.
    void leave();

private:
    VidSet& bound_;
    std::string name_;
    bool added_;
};

// The set of names that a binder drawn around t must avoid.
zarvo::NameSet avoidAround(const zarvo::zarvo_term& t);

}  // namespace qx::tr
