/*
 * Turns a finished type map into text: the printer walks names, lists and lemma results in order,
 * and a result that holds a signature becomes one complete line, built in a string before it
 * reaches the stream.
 */
#include "zarvo/library/constant_decls.h"

#include "constraints/pp_ity.h"

namespace qx::zarvo {

namespace {

// Types of a type map hold no unification variables: no names are needed.
void appendType(std::string& line, const ItyP& t) {
    static const TyvarNames kNoNames;
    appendPpIty(line, *t, &kNoNames, FormatStyle::S0);
}

std::string declaration(const std::string& name, const constantSignature& sig) {
    std::string line = "constant " + name;
    // The separator doubles as the opening bracket: it is " (" before the first argument and "; "
    // afterwards, so arguments a and b print as " (a: T; b: U)".
    const char* sep = " (";
    for (const signatureArg& a : sig.signatureArgs) {
        line += sep;
        sep = "; ";
        line += a.name;
        const char* bsep = "[";
        for (const auto& [type, bound] : a.binders) {
            line += bsep;
            bsep = "; ";
            line += bound;
            line += ": ";
            appendType(line, type);
        }
        if (!a.binders.empty()) line += ']';
        line += ": ";
        appendType(line, a.type);
    }
    if (!sig.signatureArgs.empty()) line += ')';
    line += " : ";
    appendType(line, sig.resultType);
    line += " ;;\n";
    return line;
}

}  // namespace

void printConstantDecls(const constantTypeMap& map, std::ostream& out) {
    for (const auto& [name, lists] : map) {
        // One match anywhere in the name drops all its signatures.
        if (name.find("\\ ") != std::string::npos) continue;
        for (const auto& results : lists)
            for (const lemmaResult& r : results)
                if (r) out << declaration(name, *r);
    }
}

}  // namespace qx::zarvo
