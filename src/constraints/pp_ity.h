// The user-facing text of internal types, bounds and the constraints of a
// scheme: close to the type notation of the language, without labels,
// equality statuses, constructor flags or sequence-variable numbers.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "constraints/env.h"
#include "constraints/ity.h"
#include "base/format.h"

namespace qx {

// Display names of type variables, as ppBound makes them. Looked up by
// number; where a number has several pairs, the first one counts.
class TyvarNames {
public:
    TyvarNames() = default;
    explicit TyvarNames(std::vector<std::pair<int32_t, std::string>> pairs);

    const std::vector<std::pair<int32_t, std::string>>& pairs() const { return pairs_; }
    // The name of type variable n, or null when it has none.
    const std::string* find(int32_t n) const;

private:
    std::vector<std::pair<int32_t, std::string>> pairs_;
    std::unordered_map<int32_t, size_t> index_;
};

// Absent names (null) print type variables as their numbers; present names
// print a variable without a name as "_". Styles 1, 2 and 3 show explicit
// type variables as stored, every other style puts a quote before them.
std::string ppIty(const Ity& t, const TyvarNames* names, FormatStyle style);
void appendPpIty(std::string& out, const Ity& t, const TyvarNames* names, FormatStyle style);

// The names 'a<n> of the bound's type variables, ascending, and the text
// {type variables}{explicit type variables}{or-variables}.
std::pair<TyvarNames, std::string> ppBound(const Bound& b);

// "(" second choice "=" first choice ")", each as i<n>:{alternatives}.
std::string ppOrConstraint(const OverloadingConstraint& c, const TyvarNames* names);

// "(" smaller " < " larger ")".
std::string ppSubtyping(const Subtyping& s, const TyvarNames* names);

}  // namespace qx
