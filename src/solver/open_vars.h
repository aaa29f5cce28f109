// Variables that a unit's summary leaves open for the walks after it: a
// type function whose parameters or body a filter cut off keeps a sequence
// or type variable that every later use shares, the first use fixing it.
//
// In a summary such a variable carries a number below zero, which no
// counter makes, drawn by unit, so that the summaries of two units never
// share one and a walk they are appended to never meets them elsewhere.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "constraints/env.h"
#include "constraints/ity.h"
#include "solver/uni_env.h"

namespace qx {

inline constexpr int32_t kOpenPerUnit = 8;

// The k-th open variable of a unit's summary; none past what the numbers
// hold.
inline std::optional<int32_t> openVar(int32_t unit, size_t k) {
    if (unit < 0 || k >= size_t(kOpenPerUnit) || unit > (INT32_MAX - kOpenPerUnit) / kOpenPerUnit) return std::nullopt;
    return -(1 + unit * kOpenPerUnit + int32_t(k));
}
inline bool isOpenVar(int32_t var) { return var < 0; }
inline bool isOpenVarOf(int32_t unit, int32_t var) {
    return var < 0 && unit >= 0 && (-var - 1) / kOpenPerUnit == unit;
}
inline size_t openIndex(int32_t var) { return size_t((-var - 1) % kOpenPerUnit); }

// What stands for each variable that the bound does not hold (every
// sequence variable is one): a value, or none to refuse the type.
struct FreeVarMap {
    std::function<ItyP(const ItyVar&)> ty;
    std::function<ItySeqP(int32_t)> seq;
};
// The value with its free variables replaced; none where one is refused,
// or where a free or-type or explicit type variable occurs.
ItyP mapFreeVars(const ItyP& t, const Bound& b, const FreeVarMap& f);
ItySeqP mapFreeVars(const ItySeqP& s, const Bound& b, const FreeVarMap& f);
// Without a variable, an or-type or an explicit type variable anywhere.
bool ground(const ItyP& t);
bool ground(const ItySeqP& s);

// The piece of a typing context with each binder b (the node bin) replaced
// by f(bin, b); none where f gives none.
EnvP mapBinders(const EnvP& piece, const std::function<EnvP(const EnvP& bin, const EnvBin& b)>& f);
// The type-constructor binder bin with the free variables of its function
// replaced as f says (bin itself where none changes); none where one is
// refused.
EnvP withFreeVarsMapped(const EnvP& bin, const EnvBin& b, const BindTyc& tyc, const FreeVarMap& f);

// A variable the run constrains other than by binding it (a requirement of
// equality, a shape or a pending bound).
bool constrainedBesideBinding(const RunMaps& run, int32_t tyvar);
bool seqConstrainedBesideBinding(const RunMaps& run, int32_t seqvar);

}  // namespace qx
