// The substitutions of one solver run (the `uni` part of its unification
// environment): type variables to types, sequence variables to sequences,
// or-variables to the alternatives still allowed, environment variables to
// environments. One record is made per run and shared by every state of it.
// Readers use find() only, so the map types may change without them.
#pragma once
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "constraints/env.h"
#include "constraints/ity.h"
#include "syntax/label_set.h"

namespace qx {

// What an or-variable stands for: the allowed alternatives (0-based
// positions in the or-type's sequence) and the labels of that decision.
struct OrChoice {
    LabelSet labels;
    std::vector<int32_t> alternatives;
};

struct Uni {
    PooledHashMap<int32_t, ItyP> tyvarSubst;
    PooledHashMap<int32_t, ItySeqP> seqvarSubst;
    PooledHashMap<int32_t, OrChoice> orvarMap;
    PooledHashMap<int32_t, EnvP> envvarSubst;
};

}  // namespace qx
