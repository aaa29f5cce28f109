// Infix resolution of item sequences, shared by expressions and patterns:
// grouping of juxtaposed operands, reduction by precedence level and
// associativity, and the walk that builds the resolved tree. Everything is
// iterative, so sequences of any length cost no stack.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/small_list.h"
#include "grammar/fixity.h"
#include "grammar/values.h"
#include "treebuild/build_ctx.h"
#include "treebuild/builders.h"

namespace qx {

// Applications of one group of juxtaposed operands (items [begin, end) of
// a sequence; a word item there is an identifier).
TermP buildExpApp(RegionsArg parents, std::span<const ExpItem> items, size_t begin,
                  size_t end, BuildCtx& ctx);
TermP buildPatApp(RegionsArg parents, std::span<const ExpItem> items, size_t begin,
                  size_t end, BuildCtx& ctx);

// An identifier operand or composition head: an ID_VID leaf (empty parents)
// under a wrapper (ATEXP_ID or ATPAT_ID) that gets `parents`.
TermP identWrapped(uint8_t wrapperKind, std::string_view text, Region region,
                   RegionsArg parents, BuildCtx& ctx);

// The DOTS_D node that stands for a sequence that could not be resolved;
// the message and the sequence's region go to the infix-error cell.
TermP infixFailure(const std::string& message, Position left, Position right, BuildCtx& ctx);

namespace infix {

// A node of the resolved sequence, held in one arena.
struct Node {
    enum Kind : uint8_t { Word, Group, Op } kind = Word;
    uint32_t item = 0;             // Word: the item; Op: the operator's word item
    uint32_t begin = 0, end = 0;   // Group: the items [begin, end)
    int32_t left = -1, right = -1; // Op: the operands
    Position from, to;             // extent: from the first to the last atomic item
    Fixity fixity;                 // Word
};

// No nodes: the sequence has no operator and is one group of all its items.
struct Resolved {
    SmallList<Node, 16> nodes;
    int32_t root = -1;
};

// Groups the items and reduces the operators level by level. Raises
// Impossible when the sequence does not come down to one item.
Resolved resolve(std::span<const ExpItem> items, const FixityEnv& env);

// Builds the resolved tree in post-order: for a group `group(parents, begin,
// end)`; for an operator, after both operands, `op(opItem, left, right,
// parents)`. A bare operator word where an operand belongs raises
// Impossible with the empty message.
template <class GroupFn, class OpFn>
TermP buildTree(const Resolved& r, std::span<const ExpItem> items, RegionsArg parents,
                GroupFn&& group, OpFn&& op);

}  // namespace infix
}  // namespace qx

#include "treebuild/exp_infix_tree.h"
