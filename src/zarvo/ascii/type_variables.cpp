#include "zarvo/ascii/type_variables.h"

#include <vector>

#include "base/failures.h"
#include "zarvo/ascii/writer.h"

namespace qx::zarvo {

NameSet getVariablesZarvoType(const zarvo_term& root, std::ostream& out) {
    NameSet vars;
    // Depth first, bound terms in order: a term is checked when it is
    // reached, before any of its bodies.
    std::vector<const zarvo_term*> todo{&root};
    while (!todo.empty()) {
        const zarvo_term& t = *todo.back();
        todo.pop_back();
        if (is_zarvo_variable_term(t)) {
            vars.insert(dest_variable(t));
            continue;
        }
        for (const auto& b : t.bterms()) {
            if (b.vars.empty() || (b.vars.size() == 1 && b.vars[0].empty())) continue;
            writeAsciiTerm(out, "", t);
            out.flush();
            throw Impossible("dest_simple_term");
        }
        const auto& bs = t.bterms();
        for (size_t i = bs.size(); i-- > 0;) todo.push_back(&bs[i].body);
    }
    return vars;
}

}  // namespace qx::zarvo
