// A constant table from a few dozen operator names to values, asked for
// every evaluated term: one small array indexed by the length and the end
// characters of the name, checked by one comparison.
#pragma once
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qx::zarvo {

template <class V>
class NameTable {
public:
    NameTable(std::initializer_list<std::pair<std::string_view, V>> entries) {
        for (const auto& e : entries) add(e.first, e.second);
    }

    // Keys are views: the caller keeps their text alive.
    void add(std::string_view key, V value) { buckets_[slot(key)].emplace_back(key, std::move(value)); }

    const V* find(const std::string& name) const {
        for (const auto& [key, value] : buckets_[slot(name)])
            if (key == name) return &value;
        return nullptr;
    }

private:
    static size_t slot(std::string_view s) {
        if (s.empty()) return 0;
        return (s.size() * 31 + size_t(static_cast<unsigned char>(s[0])) * 7 +
                size_t(static_cast<unsigned char>(s.back()))) % kSlots;
    }
    static constexpr size_t kSlots = 256;
    std::array<std::vector<std::pair<std::string_view, V>>, kSlots> buckets_;
};

}  // namespace qx::zarvo
