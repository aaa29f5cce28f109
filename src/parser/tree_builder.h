// What the parser asks of the tree builders once it has forced a file's
// top-level values. The parser knows the builders only through this.
#pragma once
#include "grammar/dec_values.h"
#include "grammar/values.h"
#include "syntax/term.h"

namespace qx {

class TreeBuilder {
public:
    // The DEC_SPEC node of a forced header.
    virtual TermP header(const HeaderValue& h) = 0;
    // The node of one forced top-level declaration.
    virtual TermP declaration(const DecBuilder& d) = 0;
    // The DEC_MAIN node of the forced main expression.
    virtual TermP main(const MainValue& m) = 0;
    // The PROG_P node over the current file's FILE_F node, which holds
    // `nodes` (the header, the declarations, the main expression).
    virtual TermP program(TermList nodes) = 0;
    // The counters the nodes take their labels and binders from.
    virtual TermCounters& counters() = 0;

protected:
    ~TreeBuilder() = default;
};

}  // namespace qx
