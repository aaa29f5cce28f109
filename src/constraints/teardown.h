// Iterative teardown of the shared immutable structures of the checker.
// A node's destructor hands the pointers it owns to one per-thread work list
// instead of letting them destroy their targets recursively; the outermost
// destructor then drains the list. A target whose last owner is dropped from
// the list runs its own destructor, which again only appends to the list, so
// the native stack never grows with the depth or length of a structure.
#pragma once
#include <variant>
#include <vector>

#include "constraints/env.h"
#include "constraints/ity.h"

namespace qx::teardown {

using Owned = std::variant<ItyP, ItySeqP, ItyConP, EnvP>;

struct WorkList {
    std::vector<Owned> items;
    bool draining = false;
};

WorkList& workList();

// Called by a destructor after it has moved its owned pointers into
// workList().items: drains the list unless an outer destructor already does.
void drain();

// Moves an owned pointer onto the work list when it is the target's last
// holder; a target that others still hold only loses one holder.
template <class P>
void give(P& p) {
    if (!p) return;
    if (p.use_count() > 1) {
        p.reset();
        return;
    }
    workList().items.emplace_back(std::move(p));
}

}  // namespace qx::teardown
