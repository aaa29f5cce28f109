// Name sets of terms: first-order free variables and every identifier
// (the variables of a type term: zarvo/ascii/type_variables.h).
#pragma once
#include <functional>

#include "zarvo/terms/term.h"

namespace qx::zarvo {

// The first-order free variables: a variable term gives its name (the
// arguments of a second-order instance are not looked at); any other term
// the free variables of its bodies minus the names each bound term binds.
// Parameters never count. Computed once per node and kept there, so this
// is cheap on terms that were asked before (the cache makes terms unfit for
// use from several threads at once). Walks without recursion.
// Raises Impossible "dest_variable" for a malformed variable term.
const NameSet& fo_free_vars(const zarvo_term& t);

// ---- Summaries, for substitution to pass by what it would not change.
//
// A summarised node knows, for the walk of substitution over it (which
// looks at every variable term but not into its arguments):
// - whether that walk can fail inside it (a malformed variable term or
//   argument), and whether fo_free_vars can;
// - a bit of every free name (freeMask), and of every name bound by a
//   bound term inside it (binderMask), one bit per name (nameBit); a
//   clear bit proves a name absent;
// - its free-variable set in freeVars when the set has at most
//   kSummaryFreeNames names (a variable term's is its own name). Larger
//   sets are not kept, so that the caches of a large term stay linear in
//   its size; its mask then keeps the bits of names bound above them.
namespace TermSummary {
constexpr uint8_t kDone = 1;
constexpr uint8_t kSubstOk = 2;  // substitution's walk cannot fail inside
constexpr uint8_t kFreeOk = 4;   // fo_free_vars cannot fail
constexpr uint8_t kAsked = 8;    // freeVars was set by fo_free_vars itself
}  // namespace TermSummary
constexpr size_t kSummaryFreeNames = 16;

// Summarises t and every node below it not summarised yet, bottom-up,
// without recursion; never fails but for memory.
void summarise(const zarvo_term& t);
inline unsigned nameBitIndex(const std::string& name) { return unsigned(std::hash<std::string>{}(name) & 63); }
inline uint64_t nameBit(const std::string& name) { return uint64_t(1) << nameBitIndex(name); }

// Every identifier: all operator names, all variable names and all bound
// names (parameter values of other kinds are not identifiers).
NameSet get_all_ids(const zarvo_term& t);

}  // namespace qx::zarvo
