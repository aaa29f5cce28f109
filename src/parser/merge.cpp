#include "parser/merge.h"

#include "syntax/failures.h"

namespace qx {

TermP merge(const std::vector<TermP>& trees, Counter& labels) {
    if (trees.empty()) return mk_term(PROG_P, labels.take(), "", {}, {}, {});
    // Joined from the end, the innermost join first; children are collected
    // once per join, so the work is linear in the children of each join.
    TermP acc = trees.back();
    for (size_t i = trees.size() - 1; i-- > 0;) {
        const TermP& head = trees[i];
        if (head->kind != PROG_P || acc->kind != PROG_P) throw Impossible("merge programs");
        int32_t label = labels.take();
        TermList kids = head->children;
        kids.insert(kids.end(), acc->children.begin(), acc->children.end());
        acc = mk_term(PROG_P, label, "", {}, {}, std::move(kids));
    }
    return acc;
}

}  // namespace qx
