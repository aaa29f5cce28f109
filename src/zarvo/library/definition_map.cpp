#include "zarvo/library/definition_map.h"

#include "zarvo/library/library_shapes.h"

namespace qx::zarvo {

definitionMap terms2map(const std::vector<zarvo_term>& terms) {
    definitionMap map;
    // From the last top-level term to the first, so that an entry already
    // there (from a later term) is kept; within a term from its first
    // object to its last, so that the first object of a name is kept.
    for (size_t i = terms.size(); i-- > 0;) {
        const zarvo_term& top = terms[i];
        if (!isLibraryTopLevel(top)) throw Fail("wrong format");
        definitionMap own;
        for (const zarvo_bterm& b : top.bterms()) {
            const zarvo_term& obj = b.body;
            if (!isLibraryObject(obj)) throw Fail("wrong format");
            if (obj.bterms().size() == 3)
                own.try_emplace(obj.opname(), DefinitionPair{obj.bterms()[1].body, obj.bterms()[0].body});
        }
        if (map.empty()) {
            map = std::move(own);
            continue;
        }
        map.merge(own);  // keys already in map stay as they are
    }
    return map;
}

}  // namespace qx::zarvo
