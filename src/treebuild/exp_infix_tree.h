// The tree walk of infix resolution (included by treebuild/exp_infix.h).
#pragma once
#include "base/failures.h"
#include "grammar/regions.h"

namespace qx::infix {

// Walks the operator tree that infix::resolve leaves in an index-linked arena and calls group for
// each operand and op for each operator once both its operands are built. For a - b - c the root
// operator holds (a - b) on its left, so group runs for a and b, op joins them, group runs for c,
// and op joins again.
template <class GroupFn, class OpFn>
TermP buildTree(const Resolved& r, std::span<const ExpItem> items, RegionsArg parents,
                GroupFn&& group, OpFn&& op) {
    // An explicit stack instead of recursion: operator trees are as deep as
    // the sequence is long (a - b - c ...).
    struct Frame {
        int32_t node;
        ShortRegions parents;
        // Worked out on the first visit but kept here until the left operand is finished.
        ShortRegions rightGap;
        TermP left;
        uint8_t stage = 0;
    };
    // A sequence without operators is one group: no walk.
    if (r.nodes.empty()) return group(parents, 0, items.size());
    const Node& root = r.nodes[size_t(r.root)];
    if (root.kind == Node::Group) return group(parents, size_t(root.begin), size_t(root.end));
    SmallList<Frame, 8> stack;
    stack.push_back({r.root, ShortRegions(parents), {}, nullptr, 0});
    // Carries the last finished subtree from a popped frame to the operator frame beneath it.
    TermP result;
    while (!stack.empty()) {
        Frame& f = stack.back();
        const Node& n = r.nodes[size_t(f.node)];
        switch (n.kind) {
            case Node::Group:
                result = group(f.parents, size_t(n.begin), size_t(n.end));
                stack.pop_back();
                break;
            case Node::Word:
                throw Impossible("");
            case Node::Op: {
                const Region& opr = items[n.item].region;
                // An operator frame is visited three times: stage 0 sends the left operand down,
                // stage 1 stores it and sends the right one, stage 2 combines them.
                if (f.stage == 0) {
                    const Node& x = r.nodes[size_t(n.left)];
                    const Node& y = r.nodes[size_t(n.right)];
                    ShortRegions leftGap = shortRegionsBetween(opr.from, x.to);
                    f.rightGap = shortRegionsBetween(y.from, opr.to);
                    // All changes to f come before the push, because growing the stack may move
                    // the frame it refers to.
                    f.stage = 1;
                    int32_t next = n.left;
                    stack.push_back({next, std::move(leftGap), {}, nullptr, 0});
                } else if (f.stage == 1) {
                    f.left = std::move(result);
                    f.stage = 2;
                    int32_t next = n.right;
                    ShortRegions gap = std::move(f.rightGap);
                    stack.push_back({next, std::move(gap), {}, nullptr, 0});
                } else {
                    // The operand and parents are moved out first, since pop_back destroys the
                    // frame.
                    TermP left = std::move(f.left);
                    ShortRegions ps = std::move(f.parents);
                    uint32_t item = n.item;
                    stack.pop_back();
                    result = op(items[item], std::move(left), std::move(result), std::move(ps));
                }
                break;
            }
        }
    }
    return result;
}

}  // namespace qx::infix
