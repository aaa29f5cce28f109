// The holder of a parse-stack cell (StackNode, parser/parse_stack.h). The
// cells are made and dropped several times per token, so they carry their
// own holder count instead of a shared pointer's separate count block: a
// holder is one pointer, copying it is one increment, and the last release
// frees the cell with no virtual call. Declared apart from the cell, so
// that values which hold a stack need not see the cell's definition.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>

namespace qx {

struct StackNode;

// The first part of every cell: its holder count.
struct StackCell {
    mutable uint32_t refs = 1;
};

// Frees a cell that no one holds any more, and the cells below it that
// only it held (parser/parse_stack.cpp).
void releaseStackCell(const StackCell* c) noexcept;

class StackP {
public:
    constexpr StackP() noexcept = default;
    constexpr StackP(std::nullptr_t) noexcept {}
    StackP(const StackP& o) noexcept : p_(o.p_) {
        if (p_) ++p_->refs;
    }
    StackP(StackP&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    StackP& operator=(const StackP& o) noexcept {
        StackP(o).swap(*this);
        return *this;
    }
    StackP& operator=(StackP&& o) noexcept {
        StackP(std::move(o)).swap(*this);
        return *this;
    }
    ~StackP() {
        if (p_ && --p_->refs == 0) releaseStackCell(p_);
    }

    // Takes over a cell made with a count of one.
    static StackP adopt(const StackCell* c) noexcept {
        StackP r;
        r.p_ = c;
        return r;
    }
    // Gives up the cell without releasing it: the caller now holds its count.
    const StackCell* detach() noexcept { return std::exchange(p_, nullptr); }

    // Defined with the cell (parser/parse_stack.h).
    inline const StackNode* get() const noexcept;
    inline const StackNode& operator*() const noexcept;
    inline const StackNode* operator->() const noexcept;
    explicit operator bool() const noexcept { return p_ != nullptr; }
    long use_count() const noexcept { return p_ ? long(p_->refs) : 0; }
    void reset() noexcept { StackP().swap(*this); }
    void swap(StackP& o) noexcept { std::swap(p_, o.p_); }

    friend bool operator==(const StackP& a, const StackP& b) noexcept { return a.p_ == b.p_; }
    friend bool operator==(const StackP& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }

private:
    const StackCell* p_ = nullptr;
};

}  // namespace qx
