// Reading results out of a finished solver run: types with the final
// substitution applied, and the scheme of the n-th binding of an identifier
// in a solved environment. Nothing here changes its input.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <variant>

#include "constraints/env.h"
#include "constraints/ity.h"
#include "solver/uni.h"

namespace qx {

// The type with the substitution applied to every type variable outside
// `excluded`; chains of bindings are followed to their end, or-types with one
// allowed alternative are resolved, ITYCONDEP wrappers of constructors are
// dropped and the other wrappers stay.
ItyP substItyExcept(const std::set<int32_t>& excluded, const ItyP& t, const Uni& uni);
ItySeqP substItyseqExcept(const std::set<int32_t>& excluded, const ItySeqP& s, const Uni& uni);

// The three answers of searchNthScheme. A found scheme is always converted
// into a VPoly with the substitution applied.
struct SchemeStop {};
struct SchemeContinue {
    int32_t count;
};
struct SchemeFound {
    int32_t count;
    VPoly scheme;
};
using SchemeSearch = std::variant<SchemeStop, SchemeContinue, SchemeFound>;

// Walks a solved environment (ENVNUL, ENVMRK, ENVVAR, ENVDEP, ENVBIN, ENVAPP)
// in the order of its sequences for the n-th BINDVID of `name`. Throws
// Impossible on any other form and on a count below 1 where one is needed.
SchemeSearch searchNthScheme(const EnvP& env, const Uni& uni, const std::string& name, int32_t n);

}  // namespace qx
