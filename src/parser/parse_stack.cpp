#include "parser/parse_stack.h"

namespace qx {

StackNode::~StackNode() {
    StackP p = std::move(below);
    while (p && p.use_count() == 1) {
        StackP next = std::move(const_cast<StackNode&>(*p).below);
        p = std::move(next);  // frees the old node, whose tail is already detached
    }
}

}  // namespace qx
