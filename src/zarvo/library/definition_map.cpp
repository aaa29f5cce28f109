#include "zarvo/library/definition_map.h"

<<<<<<< HEAD
namespace qx::zarvo {

namespace {

[[noreturn]] void wrongFormat() { throw Fail("wrong format"); }

bool bindsNothing(const std::vector<zarvo_bterm>& bs) {
    for (const auto& b : bs)
        if (!b.vars.empty()) return false;
    return true;
}

}  // namespace

definitionMap terms2map(const std::vector<zarvo_term>& terms) {
    // Later top-level terms win over earlier ones, and within one term the
    // first object wins: walk everything from the end and let each entry
    // replace what is there.
    definitionMap map;
    for (size_t i = terms.size(); i-- > 0;) {
        const zarvo_term& top = terms[i];
        if (top.opid().kind != "t" || !top.params().empty()) wrongFormat();
        if (!bindsNothing(top.bterms())) wrongFormat();
        // Check the whole term before entering any of it, so that a later
        // term's entries are never replaced by a malformed term's.
        for (const auto& b : top.bterms()) {
            const zarvo_term& obj = b.body;
            if (obj.opid().kind != "t" || obj.params().size() != 1 || obj.params()[0].kind != "o") wrongFormat();
            size_t n = obj.bterms().size();
            if (n < 2 || n > 3 || !bindsNothing(obj.bterms())) wrongFormat();
        }
        definitionMap own;
        for (size_t j = top.bterms().size(); j-- > 0;) {
            const zarvo_term& obj = top.bterms()[j].body;
            if (obj.bterms().size() != 3) continue;
            own.insert_or_assign(obj.opname(), DefinitionPair{obj.bterms()[1].body, obj.bterms()[0].body});
        }
        // Entries of the terms after this one (already in map) win.
        for (auto& [name, pair] : own) map.try_emplace(name, std::move(pair));
=======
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
>>>>>>> libmode
    }
    return map;
}

}  // namespace qx::zarvo
