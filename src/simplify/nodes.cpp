/*
 * Holds the simplifier's reporting failure exit and a checked read of identifier leaves.
 */
#include "simplify/nodes.h"

#include <ostream>

#include "base/failures.h"
#include "platform/console.h"
#include "syntax/queries.h"

namespace qx::simp {

void dumpFailure(std::ostream& out, const Term& n, const std::string& message, bool lineBreak) {
    out << toString_term(n);
    if (lineBreak) out << '\n';
    out.flush();
    // A failed write or flush takes precedence, so OutputError replaces Impossible here.
    if (!out) throw OutputError("flushOut");
    throw Impossible(message);
}

std::string identifierValue(const Term& n) {
    if (!isIdentLeaf(n)) throw Impossible("term is not an identifier");
    return n.value;
}

}  // namespace qx::simp
