// An immutable text of 16 bytes for the values of tree nodes: nearly all of
// them are short names and constants, which lie inline (up to 15 bytes, NUL
// after them); a longer text lies in a pooled block of its own, freed with
// the text. Any bytes, NUL among them, as in a std::string.
#pragma once
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

namespace qx {

class CompactText {
public:
    static constexpr size_t kInline = 15;

    CompactText() noexcept { setInline(0); }
    explicit CompactText(std::string_view s) { assign(s); }
    CompactText(const CompactText& o) { assign(o.view()); }
    CompactText(CompactText&& o) noexcept {
        std::memcpy(b_, o.b_, sizeof b_);
        o.setInline(0);
    }
    CompactText& operator=(const CompactText& o) {
        if (this != &o) CompactText(o).swap(*this);
        return *this;
    }
    CompactText& operator=(CompactText&& o) noexcept {
        CompactText(std::move(o)).swap(*this);
        return *this;
    }
    ~CompactText() {
        if (isLong()) freeLong();
    }
    void swap(CompactText& o) noexcept {
        char t[sizeof b_];
        std::memcpy(t, b_, sizeof b_);
        std::memcpy(b_, o.b_, sizeof b_);
        std::memcpy(o.b_, t, sizeof b_);
    }

    const char* data() const noexcept { return isLong() ? longChars() : b_; }
    const char* c_str() const noexcept { return data(); }
    size_t size() const noexcept { return isLong() ? longSize() : kInline - size_t(uint8_t(b_[kInline])); }
    bool empty() const noexcept { return uint8_t(b_[kInline]) == kInline; }
    char operator[](size_t i) const noexcept { return data()[i]; }
    const char* begin() const noexcept { return data(); }
    const char* end() const noexcept { return data() + size(); }

    std::string_view view() const noexcept {
        if (!isLong()) return {b_, kInline - size_t(uint8_t(b_[kInline]))};
        return {longChars(), longSize()};
    }
    // Both implicit: a value reads as a view in place, and is copied into
    // the owned names of later stages where they take a std::string. The
    // copy is a temporary: a const std::string& to a value never outlives
    // its full expression, so helpers hand out string_view or std::string.
    operator std::string_view() const noexcept { return view(); }
    operator std::string() const { return std::string(view()); }

    size_t find(char c, size_t from = 0) const noexcept { return view().find(c, from); }
    size_t find(std::string_view s, size_t from = 0) const noexcept { return view().find(s, from); }

    friend bool operator==(const CompactText& a, const CompactText& b) noexcept { return a.view() == b.view(); }
    friend bool operator==(const CompactText& a, std::string_view b) noexcept { return a.view() == b; }
    friend bool operator==(const CompactText& a, const std::string& b) noexcept { return a.view() == b; }
    friend bool operator==(const CompactText& a, const char* b) noexcept { return a.view() == b; }
    friend std::strong_ordering operator<=>(const CompactText& a, const CompactText& b) noexcept {
        return a.view() <=> b.view();
    }
    friend std::strong_ordering operator<=>(const CompactText& a, std::string_view b) noexcept {
        return a.view() <=> b;
    }
    friend std::strong_ordering operator<=>(const CompactText& a, const std::string& b) noexcept {
        return a.view() <=> std::string_view(b);
    }
    friend std::strong_ordering operator<=>(const CompactText& a, const char* b) noexcept {
        return a.view() <=> std::string_view(b);
    }

    friend std::string operator+(const CompactText& a, std::string_view b) {
        std::string s;
        s.reserve(a.size() + b.size());
        s.append(a.view()).append(b);
        return s;
    }
    friend std::string operator+(std::string_view a, const CompactText& b) {
        std::string s;
        s.reserve(a.size() + b.size());
        s.append(a).append(b.view());
        return s;
    }
    friend std::string operator+(const CompactText& a, const char* b) { return a + std::string_view(b); }
    friend std::string operator+(const char* a, const CompactText& b) { return std::string_view(a) + b; }
    friend std::string operator+(const CompactText& a, const std::string& b) { return a + std::string_view(b); }
    friend std::string operator+(const std::string& a, const CompactText& b) { return std::string_view(a) + b; }

    friend std::ostream& operator<<(std::ostream& o, const CompactText& t) { return o << t.view(); }

private:
    // Inline: the bytes, then NUL; the last byte holds kInline - size, so
    // that a text of 15 bytes ends in its own NUL. Long: a pointer to the
    // block (its size, then the bytes and a NUL); the last byte is kLong.
    static constexpr uint8_t kLong = 0xFF;
    struct LongHead {
        size_t size;
    };

    bool isLong() const noexcept { return uint8_t(b_[kInline]) == kLong; }
    char* block() const noexcept {
        char* p;
        std::memcpy(&p, b_, sizeof p);
        return p;
    }
    size_t longSize() const noexcept { return reinterpret_cast<const LongHead*>(block())->size; }
    const char* longChars() const noexcept { return block() + sizeof(LongHead); }
    void setInline(size_t n) noexcept {
        b_[n] = 0;
        b_[kInline] = char(uint8_t(kInline - n));
    }
    void assign(std::string_view s) {
        if (s.size() <= kInline) {
            std::memset(b_, 0, sizeof b_);
            copyShort(b_, s.data(), s.size());
            setInline(s.size());
            return;
        }
        assignLong(s);
    }
    // n <= kInline bytes in a few fixed-size moves (overlapping when n is
    // not a power of two) instead of a library call per node value.
    static void copyShort(char* to, const char* from, size_t n) noexcept {
        if (n >= 8) {
            std::memcpy(to, from, 8);
            std::memcpy(to + n - 8, from + n - 8, 8);
        } else if (n >= 4) {
            std::memcpy(to, from, 4);
            std::memcpy(to + n - 4, from + n - 4, 4);
        } else if (n > 0) {
            to[0] = from[0];
            to[n / 2] = from[n / 2];
            to[n - 1] = from[n - 1];
        }
    }
    void assignLong(std::string_view s);
    void freeLong() noexcept;

    alignas(8) char b_[16];
};

}  // namespace qx
