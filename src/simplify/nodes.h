// Node makers and small shape tests shared by the simplifier's rewrites.
#pragma once
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>

#include "syntax/term.h"

namespace qx::simp {

// A node made by a rewrite: label 0, no regions, no parents.
inline TermP fresh(uint8_t kind, TermList children = {}, std::string value = "") {
    return mk_term(kind, 0, std::move(value), {}, {}, std::move(children));
}

// The node in the place of n: n's label, kind, class, value, regions and
// parents over new children.
inline TermP rebuilt(const Term& n, TermList children) {
    return mk_term_of_class(n.cls, n.kind, n.label, n.value, n.regions, n.parents, std::move(children));
}

// ID_VID(x).
inline TermP vidLeaf(std::string x) { return fresh(ID_VID, {}, std::move(x)); }
// The variable expression EXP_ATEXP [ATEXP_ID [ID_VID(x)]].
inline TermP varExp(std::string x) { return fresh(EXP_ATEXP, {fresh(ATEXP_ID, {vidLeaf(std::move(x))})}); }
// The identifier pattern PAT_ATPAT [ATPAT_ID [ID_VID(x)]].
inline TermP idPat(std::string x) { return fresh(PAT_ATPAT, {fresh(ATPAT_ID, {vidLeaf(std::move(x))})}); }

// From n down through nodes of the given kinds that have exactly one child.
inline const TermP& lookThrough(const TermP& n, std::initializer_list<uint8_t> kinds) {
    const TermP* p = &n;
    for (;;) {
        const Term& t = **p;
        if (t.children.size() != 1) return *p;
        bool through = false;
        for (uint8_t k : kinds) through = through || t.kind == k;
        if (!through) return *p;
        p = &t.children.front();
    }
}

// The wrappers that binder patterns are looked through.
inline const TermP& throughPatternWrappers(const TermP& n) {
    return lookThrough(n, {PAT_ATPAT, ATPAT_STRUC, ATPAT_PAREN});
}

// Writes the node's text (and a line break when asked), flushes, and raises
// Impossible with the message.
[[noreturn]] void dumpFailure(std::ostream& out, const Term& n, const std::string& message,
                              bool lineBreak = false);

// The value of an identifier leaf; Impossible "term is not an identifier"
// for any other node.
std::string identifierValue(const Term& n);

}  // namespace qx::simp
