// Shapes shared by the maps built from a loaded library.
#pragma once
#include <vector>

#include "zarvo/terms/term.h"

namespace qx::zarvo {

inline bool bindsNothing(const zarvo_bterm& b) { return b.vars.empty(); }

inline bool allBindNothing(const std::vector<zarvo_bterm>& bs) {
    for (const zarvo_bterm& b : bs)
        if (!bindsNothing(b)) return false;
    return true;
}

// A top-level term of a library: opid kind "t", no further parameter, and
// subterms (its objects) that bind nothing.
inline bool isLibraryTopLevel(const zarvo_term& t) {
    return t.opid().kind == "t" && t.params().empty() && allBindNothing(t.bterms());
}

// A library object: opid kind "t" (its name), exactly one further
// parameter, of kind "o", and two or three subterms binding nothing.
inline bool isLibraryObject(const zarvo_term& t) {
    const size_t n = t.bterms().size();
    return t.opid().kind == "t" && t.params().size() == 1 && t.params()[0].kind == "o" && n >= 2 && n <= 3 &&
           allBindNothing(t.bterms());
}

}  // namespace qx::zarvo
