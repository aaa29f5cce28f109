// Random damage for the mutation tests: one to four changes, each the
// deletion of one to five bytes, the insertion of one of the pieces, or
// the insertion of an arbitrary byte (without anyByte, of a piece again),
// at random places.
#pragma once
#include <random>
#include <span>
#include <string>

namespace qx::test {

inline std::string mutated(std::string s, std::mt19937& rng, std::span<const char* const> pieces,
                           bool anyByte = true) {
    for (int m = 1 + int(rng() % 4); m > 0; --m) {
        size_t p = s.empty() ? 0 : rng() % s.size();
        switch (rng() % 3) {
            case 0: if (!s.empty()) s.erase(p, 1 + rng() % 5); break;
            case 1: s.insert(p, pieces[rng() % pieces.size()]); break;
            default:
                if (anyByte) s.insert(p, 1, char(rng() % 256));
                else s.insert(p, pieces[rng() % pieces.size()]);
                break;
        }
    }
    return s;
}

}  // namespace qx::test
