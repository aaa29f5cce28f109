// Kinds of type error and the records in which they travel: data only. The
// solver makes most kinds, the environment walk turns generation errors into
// SYNTAXERROR, UNPARSABLE and UNREBOUNDABLE, the sanity pass makes FREEITYVAR,
// FREEETYVAR and EQUALITYDEC. Texts and codes are the reports' business.
#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "syntax/label_set.h"
#include "syntax/region.h"
#include "syntax/term.h"

namespace qx {

// An explicit type variable or a type constructor at one end of a conflict.
struct NamedEndpoint {
    std::string name;
    int32_t label;
    friend bool operator==(const NamedEndpoint&, const NamedEndpoint&) = default;
};

// A type sequence at one end of an arity conflict.
struct ArityEndpoint {
    int32_t arity;
    int32_t label;
    friend bool operator==(const ArityEndpoint&, const ArityEndpoint&) = default;
};

namespace ek {

struct CIRCULARITY {
    friend bool operator==(const CIRCULARITY&, const CIRCULARITY&) = default;
};
struct TOPOVERLOAD {
    friend bool operator==(const TOPOVERLOAD&, const TOPOVERLOAD&) = default;
};
struct FREEITYVAR {
    friend bool operator==(const FREEITYVAR&, const FREEITYVAR&) = default;
};
struct FREEETYVAR {
    int32_t label;
    friend bool operator==(const FREEETYVAR&, const FREEETYVAR&) = default;
};
struct FREEID {
    std::string identifier;
    friend bool operator==(const FREEID&, const FREEID&) = default;
};
struct FREEATOMS {
    std::string atom;
    friend bool operator==(const FREEATOMS&, const FREEATOMS&) = default;
};
struct SYNTAXERROR {
    std::string message;
    friend bool operator==(const SYNTAXERROR&, const SYNTAXERROR&) = default;
};
struct UNPARSABLE {
    std::string message;
    friend bool operator==(const UNPARSABLE&, const UNPARSABLE&) = default;
};
struct UNREBOUNDABLE {
    std::string identifier;
    friend bool operator==(const UNREBOUNDABLE&, const UNREBOUNDABLE&) = default;
};
struct EQUALITYDEC {
    int32_t label;
    std::string reason;
    friend bool operator==(const EQUALITYDEC&, const EQUALITYDEC&) = default;
};
struct EQTYPE {
    int32_t first;
    int32_t second;
    friend bool operator==(const EQTYPE&, const EQTYPE&) = default;
};
struct CTYVARCLASH {
    NamedEndpoint first;
    NamedEndpoint second;
    friend bool operator==(const CTYVARCLASH&, const CTYVARCLASH&) = default;
};
struct ETYVARCLASH {
    NamedEndpoint typeVariable;
    NamedEndpoint typeConstructor;
    friend bool operator==(const ETYVARCLASH&, const ETYVARCLASH&) = default;
};
struct ARITYCLASH {
    ArityEndpoint first;
    ArityEndpoint second;
    friend bool operator==(const ARITYCLASH&, const ARITYCLASH&) = default;
};
struct OVERLOADS {
    std::vector<NamedEndpoint> first;
    std::vector<NamedEndpoint> second;
    friend bool operator==(const OVERLOADS&, const OVERLOADS&) = default;
};
struct OVERLOAD {
    NamedEndpoint typeConstructor;
    std::vector<NamedEndpoint> candidates;
    friend bool operator==(const OVERLOAD&, const OVERLOAD&) = default;
};
struct TYCONSCLASH {
    NamedEndpoint first;
    NamedEndpoint second;
    friend bool operator==(const TYCONSCLASH&, const TYCONSCLASH&) = default;
};

}  // namespace ek

// The 17 kinds, in their fixed order.
using ErrorKind =
    std::variant<ek::CIRCULARITY, ek::TOPOVERLOAD, ek::FREEITYVAR, ek::FREEETYVAR, ek::FREEID, ek::FREEATOMS,
                 ek::SYNTAXERROR, ek::UNPARSABLE, ek::UNREBOUNDABLE, ek::EQUALITYDEC, ek::EQTYPE,
                 ek::CTYVARCLASH, ek::ETYVARCLASH, ek::ARITYCLASH, ek::OVERLOADS, ek::OVERLOAD,
                 ek::TYCONSCLASH>;

// A colour of a slice region: a small integer 0 to 4 (the reports name them).
using RegionColour = uint8_t;

struct ColouredRegion {
    RegionColour colour;
    Region region;
    friend bool operator==(const ColouredRegion&, const ColouredRegion&) = default;
};

// The coloured regions of one source file, in file order of the program.
struct FileRegions {
    std::vector<ColouredRegion> regions;
    std::string file;  // the FILE_F node's value
    friend bool operator==(const FileRegions&, const FileRegions&) = default;
};

// One error: as the solver raises it, id is 0, regions is empty and slice is
// a placeholder; the reports fill them in. Immutable once built.
struct ErrorRecord {
    int32_t id;
    TermP slice;
    std::vector<FileRegions> regions;
    ErrorKind kind;
    LabelSet labels;
};

}  // namespace qx
