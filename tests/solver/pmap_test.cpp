#include "solver/pmap.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace qx {
namespace {

// A key whose hash is chosen by the test: equal low bits put keys on one
// path, equal whole hashes chain them in one leaf.
struct Key {
    size_t hash;
    int id;
    friend bool operator<(const Key& a, const Key& b) { return a.id < b.id; }
};

using Map = PMap<Key, int>;

void expectSame(const Map& m, const std::map<int, int>& want, const std::vector<Key>& keys) {
    EXPECT_EQ(m.size(), want.size());
    for (const Key& k : keys) {
        const int* v = m.find(k);
        auto it = want.find(k.id);
        if (it == want.end()) {
            EXPECT_EQ(v, nullptr) << k.id;
        } else {
            ASSERT_NE(v, nullptr) << k.id;
            EXPECT_EQ(*v, it->second) << k.id;
        }
    }
}

// In-place updates give the map that copying updates give, and never change
// an older map that still shares nodes with the updated one.
TEST(PMap, SetInPlaceKeepsOlderVersions) {
    std::vector<Key> keys;
    for (int i = 0; i < 400; ++i) keys.push_back(Key{size_t(i) * 0x9e3779b97f4a7c15ull, i});
    for (int i = 0; i < 20; ++i) keys.push_back(Key{size_t(7) | (size_t(i) << 40), 400 + i});  // one long path
    for (int i = 0; i < 5; ++i) keys.push_back(Key{42, 500 + i});                              // one chain

    Map copied, inPlace;
    std::map<int, int> want;
    std::vector<std::pair<Map, std::map<int, int>>> versions;
    for (size_t i = 0; i < keys.size(); ++i) {
        const Key& k = keys[(i * 37) % keys.size()];
        const int v = int(i);
        copied = copied.with(k, v);
        inPlace.set(k, v);
        want[k.id] = v;
        if (i % 50 == 0) versions.emplace_back(inPlace, want);  // shares inPlace's nodes from here on
    }
    for (const Key& k : {keys[3], keys[410], keys[502]}) {  // rebinding an existing key
        inPlace.set(k, -1);
        copied = copied.with(k, -1);
        want[k.id] = -1;
    }
    expectSame(inPlace, want, keys);
    expectSame(copied, want, keys);
    for (const auto& [m, w] : versions) expectSame(m, w, keys);
}

}  // namespace
}  // namespace qx
