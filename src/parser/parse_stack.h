// The driver's persistent parse stack and its window of recent
// configurations. Stacks are immutable singly linked lists that share their
// tails, so a configuration (stack, token pair) is an O(1) snapshot.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "base/pool.h"
#include "lexer/token_stream.h"
#include "parser/semval.h"
#include "parser/stack_ref.h"
#include "syntax/region.h"

namespace qx {

struct StackNode : StackCell {
    uint32_t depth;             // entries below this one
    int16_t state;
    // Made by a trial parse of the syntax-error repair: it lives no longer
    // than that trial, so nothing is remembered about it.
    bool transient;
    // Mutable for one change only: a top-level declaration built during
    // the parse gives its value up for one shared empty value (EarlyBuild).
    mutable SemVal value;
    Position left;
    Position right;
    StackP below;

    StackNode(int s, SemVal&& v, Position l, Position r, StackP&& b, bool t)
        : depth(b ? b->depth + 1 : 0), state(int16_t(s)), transient(t), value(std::move(v)), left(l), right(r), below(std::move(b)) {}
    StackNode(const StackNode&) = delete;
    StackNode& operator=(const StackNode&) = delete;
};
// One cache line per cell.
static_assert(sizeof(StackNode) <= 64);

inline const StackNode* StackP::get() const noexcept { return static_cast<const StackNode*>(p_); }
inline const StackNode& StackP::operator*() const noexcept { return *get(); }
inline const StackNode* StackP::operator->() const noexcept { return get(); }

[[gnu::always_inline]] inline StackP pushEntry(StackP below, int state, SemVal v, Position l, Position r, bool transient = false) {
    void* at = pool::allocate(sizeof(StackNode));
    return StackP::adopt(new (at) StackNode(state, std::move(v), l, r, std::move(below), transient));
}

// The configuration at which a token became the lookahead: the stack right
// after the shift that made it the lookahead, and its token pair.
struct Configuration {
    StackP stack;
    TokenPair pair;
};

// First-in first-out queue of configurations, oldest first. A ring buffer:
// appending and dropping the oldest take constant time and, once the buffer
// has grown to the window's length, allocate nothing.
class Window {
public:
    // The steady parse's window fills it exactly.
    static constexpr size_t kFirstCapacity = 16;

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // i = 0 is the oldest entry, size() - 1 the newest.
    const Configuration& at(size_t i) const { return buf_[(head_ + i) & (buf_.size() - 1)]; }
    const Configuration& newest() const { return at(size_ - 1); }

    void push(Configuration c) {
        if (size_ == buf_.size()) grow();
        buf_[(head_ + size_) & (buf_.size() - 1)] = std::move(c);
        ++size_;
    }
    // push(c) then dropOldest(), as the steady parse does at each shift.
    // When the buffer is full (a window of the steady length fills it
    // exactly), the newest takes the oldest one's place with no empty slot
    // in between.
    void slide(const StackP& stack, const TokenPair& pair) {
        if (size_ != buf_.size()) {
            push(Configuration{stack, pair});
            dropOldest();
            return;
        }
        Configuration& slot = buf_[head_];
        slot.stack = stack;
        slot.pair = pair;
        head_ = (head_ + 1) & (buf_.size() - 1);
    }
    void dropOldest() {
        if (size_ == 0) return;
        buf_[head_] = Configuration{};
        head_ = (head_ + 1) & (buf_.size() - 1);
        --size_;
    }

private:
    void grow() {
        std::vector<Configuration> nb(buf_.empty() ? kFirstCapacity : buf_.size() * 2);
        for (size_t i = 0; i < size_; ++i) nb[i] = std::move(buf_[(head_ + i) & (buf_.size() - 1)]);
        buf_ = std::move(nb);
        head_ = 0;
    }
    std::vector<Configuration> buf_;  // capacity a power of two
    size_t head_ = 0;
    size_t size_ = 0;
};

}  // namespace qx
