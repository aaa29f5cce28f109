/*
 * Rebuilds list, tuple and atom-list syntax out of small nested nodes. Plain lists and atom lists
 * both go through consChain, while the tuple functions return only the children, without a tuple
 * node around them. The nesting is built from the inside out in loops, so a long input needs no
 * deep recursion here.
 */
#include "simplify/lists_tuples.h"

#include <vector>

#include "base/failures.h"
#include "simplify/nodes.h"

namespace qx {

using simp::fresh;

namespace {

// Built from the last element backwards: the chain may be as long as the list.
TermP consChain(const TermList& elements, uint8_t consKind, TermP end) {
    // With no elements the result is end itself.
    TermP chain = std::move(end);
    for (size_t i = elements.size(); i-- > 0;) chain = fresh(consKind, {elements[i], std::move(chain)}, ".");
    return chain;
}

// Runs of blanks give no empty words, and a tab stays inside its word.
std::vector<std::string> blankSeparatedWords(const std::string& s) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == ' ') {
            ++i;
            continue;
        }
        size_t j = s.find(' ', i);
        if (j == std::string::npos) j = s.size();
        words.push_back(s.substr(i, j - i));
        i = j;
    }
    return words;
}

}  // namespace

TermP transformToConsExp(const TermList& elements) { return consChain(elements, EXP_OP, simp::varExp("nil")); }

TermP transformToConsPat(const TermList& elements) { return consChain(elements, PAT_CONS, simp::idPat("nil")); }

// An empty list comes back unchanged, like a pair.
TermList transformTupleExp(const TermList& xs) {
    if (xs.size() == 1) throw Impossible("a tuple should at least be a pair");
    if (xs.size() <= 2) return xs;
    // R(x2, ..., xn), innermost pair first.
    const size_t n = xs.size();
    TermP rest = fresh(EXP_ATEXP, {fresh(ATEXP_TUPLE, {xs[n - 2], xs[n - 1]})});
    // The test lowers i before the body: for four components the body runs once, with i = 1, and
    // xs[0] is left for the return.
    for (size_t i = n - 2; i-- > 1;) rest = fresh(EXP_ATEXP, {fresh(ATEXP_TUPLE, {xs[i], std::move(rest)})});
    return {xs[0], std::move(rest)};
}

TermList transformTuplePat(const TermList& xs) {
    // Groups start at 0, 6, 12, ...; the last group holds at most seven.
    size_t last = 0;
    while (xs.size() - last >= 8) last += 6;
    // After a split the tail holds two to seven, never one: 8 components leave 2, 13 leave 7, 14
    // leave 2.
    TermList group(xs.begin() + last, xs.end());
    while (last > 0) {
        last -= 6;
        TermList outer(xs.begin() + last, xs.begin() + last + 6);
        outer.push_back(fresh(PAT_ATPAT, {fresh(ATPAT_TUPLE, std::move(group))}));
        group = std::move(outer);
    }
    return group;
}

TermP atomListExp(const std::string& atoms) {
    TermList elements;
    for (auto& w : blankSeparatedWords(atoms))
        elements.push_back(fresh(EXP_ATEXP, {fresh(ATEXP_SCON, {fresh(SCON_ATOM, {}, std::move(w))})}));
    // A literal without words becomes a parenthesised nil.
    return fresh(ATEXP_PAREN, {transformToConsExp(elements)});
}

TermP atomListPat(const std::string& atoms) {
    TermList elements;
    for (auto& w : blankSeparatedWords(atoms)) elements.push_back(simp::idPat(std::move(w)));
    return fresh(ATPAT_PAREN, {transformToConsPat(elements)});
}

}  // namespace qx
