// The labelled syntax-tree node shared by every stage after parsing.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "syntax/checked.h"
#include "syntax/region.h"

namespace qx {

enum TermKind : uint8_t {
    FILE_F = 0,
#define KIND(n, name, cls) name = n,
#include "syntax/kinds.def"
#undef KIND
};

// Classes live in their own namespace: FILE would clash with the C library.
namespace Cls {
enum TermClass : uint8_t {
    FILE = 0,
#define TCLASS(n, name) name = n,
#include "syntax/classes.def"
#undef TCLASS
};
}  // namespace Cls
using Cls::TermClass;

// Class of a kind; FILE_F and any byte outside 1..118 give FILE.
TermClass classOfKind(uint8_t kind);
// Names as printed; out-of-range bytes give "FILE_F" / "FILE".
std::string_view kindName(uint8_t kind);
std::string_view className(uint8_t cls);

struct Term;
using TermP = std::shared_ptr<const Term>;
using TermList = std::vector<TermP>;

struct Term {
    uint8_t cls;
    uint8_t kind;
    int32_t label;
    std::string value;
    RegionList regions;
    RegionList parents;
    TermList children;

    Term(uint8_t c, uint8_t k, int32_t l, std::string v, RegionList r, RegionList p, TermList ch)
        : cls(c), kind(k), label(l), value(std::move(v)), regions(std::move(r)),
          parents(std::move(p)), children(std::move(ch)) {}
    // Deep trees are torn down without recursion.
    ~Term();
    Term(const Term&) = delete;
    Term& operator=(const Term&) = delete;
};

// The one way to make a node from parts; the class follows from the kind.
TermP mk_term(uint8_t kind, int32_t label, std::string value, RegionList regions,
              RegionList parents, TermList children);

// Diagnostic text of a node and its whole subtree.
std::string toString_term(const Term& t);
inline std::string toString_term(const TermP& t) { return toString_term(*t); }

// Text of a region "(l.c,l.c)" and of a region list "[...]".
void appendRegion(std::string& out, const Region& r);
void appendRegionList(std::string& out, const RegionList& rs);

// The counters that number nodes and generated binders.
struct TermCounters {
    Counter label{1};
    Counter binder{1};
};

}  // namespace qx
