/*
 * Supplies unused names, reads the identifier inside a binder pattern, and enters and removes
 * names that are bound for a scope.
 */
#include "translate/fresh.h"

#include <ostream>

#include "base/failures.h"
#include "simplify/nodes.h"
#include "zarvo/terms/names.h"

namespace qx::tr {

std::string newId(FreshNameCells& cells) {
    for (;;) {
        std::string name = drawName(cells);
        // The insert both tests and claims the name; when it is already taken, the loop draws
        // another.
        if (cells.usedIdentifiers.insert(name).second) return name;
    }
}

std::string getPatIdent(const Term& pattern, int callSite, std::ostream& out) {
    const Term* n = &pattern;
    for (;;) {
        if (n->children.size() != 1) break;
        if (n->kind == PAT_ATPAT || n->kind == ATPAT_PAREN || n->kind == ATPAT_STRUC) {
            n = n->children.front().get();
            continue;
        }
        if (n->kind == ATPAT_ID) return simp::identifierValue(*n->children.front());
        break;
    }
    out << callSite << '\n';
    simp::dumpFailure(out, pattern, "");
}

// The class declares name_ before added_, so name_ is already set when it is inserted; the
// parameter has been moved from by then.
ScopedName::ScopedName(VidSet& bound, std::string name)
    : bound_(bound), name_(std::move(name)), added_(bound.insert(name_).second) {}

void ScopedName::leave() {
    if (!added_) return;
    if (bound_.erase(name_) == 0) throw Impossible("rmBound");
}

zarvo::NameSet avoidAround(const zarvo::zarvo_term& t) {
    zarvo::NameSet s = zarvo::get_all_ids(t);
    for (const auto& r : reservedTermNames()) s.insert(r);
    return s;
}

}  // namespace qx::tr
