#include "parser/merge.h"

#include "base/failures.h"

namespace qx {

TermP merge(const std::vector<TermP>& trees, Counter& labels) {
    if (trees.empty()) return mk_term(PROG_P, labels.take(), "", {}, {}, {});
    if (trees.size() == 1) return trees.front();
    // The trees are joined from the end, the innermost join first: each join
    // checks its two trees, then takes a label. The intermediate nodes appear
    // nowhere in the result, so only the root is made, with all children in
    // list order, and the work stays linear in the number of files.
    int32_t label = 0;
    const TermP* acc = &trees.back();
    for (size_t i = trees.size() - 1; i-- > 0;) {
        if (trees[i]->kind != PROG_P || (*acc)->kind != PROG_P) throw Impossible("merge programs");
        label = labels.take();
        acc = &trees[i];
    }
    size_t total = 0;
    for (const TermP& t : trees) total += t->children.size();
    TermList kids;
    kids.reserve(total);
    for (const TermP& t : trees) kids.insert(kids.end(), t->children.begin(), t->children.end());
    return mk_term(PROG_P, label, "", {}, {}, std::move(kids));
}

}  // namespace qx
