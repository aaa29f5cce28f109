// Operators without a rule of their own: their definition is looked up in
// the library chain, then in the definition map, matched and unfolded.
#include <ostream>

#include "zarvo/ascii/writer.h"
#include "zarvo/eval/eval_rules.h"
#include "zarvo/terms/subst.h"

namespace qx::zarvo::evalrules {

namespace {

struct Found {
    const zarvo_term* lhs;
    const zarvo_term* rhs;
    const zarvo_term* lib;  // where the right-hand side is evaluated
};

// Matches lhs against t. Each subterm of lhs is a first-order variable x
// or a second-order pattern p1,...,pk.Y[p1; ...; pk]; the bindings take the
// corresponding subterm of t.
bool match(const zarvo_term& lhs, const zarvo_term& t, zarvo_substitution& bindings) {
    if (lhs.opname() != t.opname() || lhs.bterms().size() != t.bterms().size()) return false;
    for (size_t i = 0; i < lhs.bterms().size(); ++i) {
        const zarvo_bterm& pattern = lhs.bterms()[i];
        const zarvo_bterm& s = t.bterms()[i];
        const zarvo_term& q = pattern.body;
        if (q.opname() != "variable") return false;
        if (pattern.vars.empty()) {
            // A plain subterm needs no template: the body replaces x as it is.
            zarvo_sub_item item = s.vars.empty() ? zarvo_sub_item(FO_SUB{s.body}) : zarvo_sub_item(SO_SUB{s});
            bindings.insert_or_assign(dest_variable(q), std::move(item));
            continue;
        }
        if (q.params().size() != 1 || q.params()[0].kind != "v") return false;
        if (q.bterms().size() != pattern.vars.size()) return false;
        for (size_t j = 0; j < pattern.vars.size(); ++j) {
            const zarvo_bterm& arg = q.bterms()[j];
            if (arg.body.opname() != "variable" || !arg.vars.empty()) return false;
            if (dest_variable(arg.body) != pattern.vars[j]) return false;
        }
        bindings.insert_or_assign(q.params()[0].value, SO_SUB{s});
    }
    return true;
}

}  // namespace

Outcome lookupAndUnfold(const Step& s) {
    const std::string& op = s.t.opname();
    std::optional<Found> found;
    for (const zarvo_term* node = &s.lib;;) {
        const auto& bs = node->bterms();
        if (bs.empty()) {
            const zarvo_term& lib = s.libs.resolve(*node);
            if (lib.sameNode(*node)) break;
            node = &lib;
            continue;
        }
        for (const auto& b : bs) {
            if (b.vars.empty()) continue;
            try {
                writeAsciiTerm(*s.ctx.out, "", *node);
                s.ctx.out->flush();
            } catch (const std::bad_alloc&) {
                throw;
            } catch (...) {
            }
            return Outcome::unreduced();
        }
        if (bs.size() != 3) break;
        if (bs[0].body.opname() == op) {
            found = Found{&bs[0].body, &bs[1].body, &bs[2].body};
            break;
        }
        node = &bs[2].body;
    }
    if (!found) {
        auto it = s.defs.find(op);
        if (it == s.defs.end()) return Outcome::value(s.t, s.budget, s.lib);
        found = Found{&it->second.lhs, &it->second.rhs, &s.lib};
    }
    zarvo_substitution bindings;
    if (!match(*found->lhs, s.t, bindings)) return Outcome::unreduced();
    return Outcome::cont(subst_term(*found->rhs, bindings), *found->lib, s.budget);
}

}  // namespace qx::zarvo::evalrules
