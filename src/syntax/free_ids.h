// Value identifiers of syntax trees: all of them, and the free ones with the
// labels of their free occurrences.
#pragma once
#include <map>
#include <set>
#include <string>
#include <utility>

#include "syntax/label_set.h"
#include "syntax/term.h"

namespace qx {

using VidSet = std::set<std::string, std::less<>>;
// Present exactly for the identifiers with a free occurrence; never an empty set.
using IdMap = std::map<std::string, LabelSet, std::less<>>;

// The values of every ID_VID node of the subtree.
VidSet getVIdentsTerm(const Term& t);

// The free value identifiers of t when the identifiers of bound are in scope.
IdMap freeIdsTerm(const Term& t, const VidSet& bound);

// One declaration: its map and the bound set that holds after it.
std::pair<IdMap, VidSet> freeIdsDec(const VidSet& bound, const Term& d);

// One value binding, recursive for letrec: its map and the bound set after it.
std::pair<IdMap, VidSet> freeVIdsBinders(bool recursive, const Term& b, const VidSet& bound);

IdMap mergeIdMaps(IdMap a, IdMap b);

}  // namespace qx
