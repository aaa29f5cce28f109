// The substitution of one run: type and sequence variables bound by
// unification, kept as union-find links. Following a chain of variables
// compresses it, keeping the union of the dependency labels met on the way,
// so the labels that a reader collects are those of the whole chain.
#pragma once
#include <cstdint>
#include <optional>

#include "solver/uni_env.h"

namespace qx {

// The end of v's chain of bindings: the labels collected on the way and the
// value it ends in (an unbound ITYVAR, with the status of the last link, or
// a type that is not a variable); none when v is unbound.
std::optional<TyBinding> resolveTyvar(RunMaps& run, int32_t v);
std::optional<SeqBinding> resolveSeqvar(RunMaps& run, int32_t v);

// The value with the substitution applied and the or-types resolved as far as
// the or-variable map allows; dependency wrappers stay. Unchanged parts are
// shared with the argument.
ItyP substIty(const ItyP& t, const UniEnv& u);
ItySeqP substItyseq(const ItySeqP& s, const UniEnv& u);
ItyP substIty(const ItyP& t, RunMaps& run);
ItySeqP substItyseq(const ItySeqP& s, RunMaps& run);

}  // namespace qx
