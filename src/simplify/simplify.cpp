#include "simplify/simplify.h"

#include <vector>

#include "base/failures.h"
#include "simplify/fresh_names.h"
#include "simplify/nodes.h"
#include "simplify/pattern_let.h"
#include "simplify/simplify_exp.h"
#include "syntax/queries.h"

namespace qx {

using simp::fresh;

namespace {

void needChildren(const Term& d, size_t n) {
    if (d.children.size() != n)
        throw Impossible("term is supposed to have " + std::to_string(n) + " children");
}

void addIdentLeafValue(VidSet& names, const Term& n) {
    if (isIdentLeaf(n)) names.insert(n.value);
}

// The names that a program defines or declares at top level, in any file:
// definitions and pattern identifiers, constants, equality deciders, header
// definitions, imported names and parameter names. A value made for a
// pattern declaration becomes a top-level definition too, so it must be
// none of these. Malformed shapes are skipped: the walk reports them.
VidSet topLevelNames(const Term& program, const VidSet& parameters) {
    VidSet names = parameters;
    for (const auto& file : program.children) {
        for (const auto& dp : file->children) {
            const Term& d = *dp;
            const TermList& c = d.children;
            switch (d.kind) {
                case DEC_LET:
                case DEC_LETR:
                    if (c.size() != 1 || c[0]->children.empty()) break;
                    if (c[0]->kind == BIND_PAT) names.merge(getVIdentsTerm(*c[0]->children[0]));
                    else addIdentLeafValue(names, *c[0]->children[0]);
                    break;
                case DEC_CONS:
                case DEC_OCONS:
                    if (!c.empty()) addIdentLeafValue(names, *c[0]);
                    break;
                case DEC_EQTYCON:
                    if (c.size() == 4) addIdentLeafValue(names, *c[2]);
                    break;
                case DEC_IMPORT:
                    for (const auto& i : c) addIdentLeafValue(names, *i);
                    break;
                case DEC_MSGS:
                    for (const auto& a : c) {
                        if ((a->kind == TATOM_C || a->kind == TATOM_L) && !a->children.empty())
                            addIdentLeafValue(names, *a->children[0]);
                        if (a->kind == TATOM_G && a->children.size() == 3)
                            for (const auto& e : a->children[2]->children)
                                if (!e->children.empty()) addIdentLeafValue(names, *e->children[0]);
                    }
                    break;
                default: break;
            }
        }
    }
    return names;
}

class ProgramWalk {
public:
    ProgramWalk(SimplifyContext& ctx, VidSet topNames) : ctx_(ctx), topNames_(std::move(topNames)) {}

    // The declarations that take D's place, appended to out.
    void declaration(const TermP& dp, TermList& out) {
        const Term& d = *dp;
        if (d.cls != Cls::DEC) wrongFormat(d);
        const TermList& c = d.children;
        switch (d.kind) {
            case DEC_IMPORT:
            case DEC_SPEC:
            case DEC_TYPEOF:
            case DEC_EQTYCON:
            case DEC_TYCON:
            case DEC_ETPARAM:
            case DEC_TYPARAM:
            case DEC_PARAM: out.push_back(dp); return;
            case DEC_INFIX: return;
            case DEC_MAIN:
            case DEC_MSGS:
            case DEC_TYFUN:
            case DEC_OCONS:
            case DEC_CONS: out.push_back(updSimplifyChildren(ctx_, dp)); return;
            case DEC_PARSE: throw Impossible("term is not parsable");
            case DEC_LETR:
                if (c.size() != 1) wrongFormat(d);
                out.push_back(letrecRule(d));
                return;
            case DEC_LET:
                if (c.size() != 1) wrongFormat(d);
                if (c[0]->kind == BIND_PAT && c[0]->children.size() == 2) return patternRule(*c[0], out);
                out.push_back(simp::rebuilt(d, {simplifyBind(ctx_, c[0])}));
                return;
            default: break;
        }
        wrongFormat(d);
    }

private:
    [[noreturn]] void wrongFormat(const Term& n) { simp::dumpFailure(ctx_.out, n, "wrong term format"); }

    // letrec f = e becomes let f = (letrec f = e in f).
    TermP letrecRule(const Term& d) {
        TermP b = simplifyBind(ctx_, d.children[0]);
        if (b->kind != BIND_DEC || b->children.size() != 3) throw Impossible("term has an unexpected format");
        const std::string& v = simp::identifierValue(*b->children[0]);
        TermP body = fresh(EXP_LETR, {b, simp::varExp(v)});
        TermP bind = fresh(BIND_DEC, {simp::vidLeaf(v), ctx_.cells.emptyParamNode, std::move(body)});
        return mk_term(DEC_LET, d.label, d.value, d.regions, d.parents, {std::move(bind)});
    }

    // let p = e: one declaration for the value and, unless p is an
    // identifier, one per identifier of p, which takes the value apart.
    void patternRule(const Term& b, TermList& out) {
        const TermP& p = b.children[0];
        TermP p1 = simplifyExp(ctx_, p);
        TermP e1 = simplifyExp(ctx_, b.children[1]);
        const Term& r = *simp::throughPatternWrappers(p1);
        const TermP& noParams = ctx_.cells.emptyParamNode;
        if (r.kind == ATPAT_ID && r.children.size() == 1) {
            const std::string& x = simp::identifierValue(*r.children[0]);
            out.push_back(fresh(DEC_LET, {fresh(BIND_DEC, {simp::vidLeaf(x), noParams, e1}, b.value)}));
            return;
        }
        const VidSet ownIds = getVIdentsTerm(*e1);
        std::string z = freshId(ctx_.cells.freshNames, "z", [&](std::string_view n) {
            return ownIds.count(n) != 0 || topNames_.count(n) != 0;
        });
        topNames_.insert(z);
        const VidSet ids = getVIdentsTerm(*p);
        out.push_back(fresh(DEC_LET, {fresh(BIND_DEC, {simp::vidLeaf(z), noParams, e1}, b.value)}));
        // Built from the greatest identifier down, listed from the smallest.
        const size_t first = out.size();
        out.resize(first + ids.size());
        size_t slot = out.size();
        for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
            TermP value = patToLet(ctx_, simp::varExp(*it), p1, simp::varExp(z));
            out[--slot] = fresh(DEC_LET, {fresh(BIND_DEC, {simp::vidLeaf(*it), noParams, std::move(value)})});
        }
    }

    SimplifyContext& ctx_;
    VidSet topNames_;
};

}  // namespace

VidSet collectParameters(const Term& root) {
    VidSet names;
    std::vector<const Term*> stack{&root};
    while (!stack.empty()) {
        const Term& n = *stack.back();
        stack.pop_back();
        if (n.cls != Cls::DEC) {
            for (size_t i = n.children.size(); i-- > 0;) stack.push_back(n.children[i].get());
            continue;
        }
        switch (n.kind) {
            case DEC_PARAM:
                needChildren(n, 2);
                names.insert(simp::identifierValue(*n.children[0]));
                break;
            case DEC_TYPARAM:
                needChildren(n, 3);
                names.insert(simp::identifierValue(*n.children[1]));
                break;
            case DEC_ETPARAM:
                needChildren(n, 4);
                names.insert(simp::identifierValue(*n.children[1]));
                names.insert(simp::identifierValue(*n.children[2]));
                break;
            default: break;
        }
    }
    return names;
}

namespace {

TermP simplifyProgram(SimplifyContext& ctx, const TermP& program) {
    TranslationCells& cells = ctx.cells;
    const VidSet parameters = collectParameters(*program);
    cells.declaredParameters.insert(parameters.begin(), parameters.end());
    const Term& p = *program;
    if (p.cls != Cls::PROG || p.kind != PROG_P) simp::dumpFailure(ctx.out, p, "wrong term format");
    ProgramWalk walk(ctx, topLevelNames(p, parameters));
    TermList files;
    files.reserve(p.children.size());
    for (const auto& fp : p.children) {
        const Term& f = *fp;
        if (f.cls != Cls::FILE || f.kind != FILE_F) simp::dumpFailure(ctx.out, f, "wrong term format");
        TermList decs;
        decs.reserve(f.children.size());
        for (const auto& d : f.children) walk.declaration(d, decs);
        files.push_back(simp::rebuilt(f, std::move(decs)));
    }
    return simp::rebuilt(p, std::move(files));
}

}  // namespace

TermP simplify(SimplifyContext& ctx, const TermP& program) {
    TranslationCells& cells = ctx.cells;
    // A failed earlier call may have left its parameter names behind.
    cells.declaredParameters.clear();
    // The used set starts as the program's identifiers. Nothing reads it
    // while the simplifier runs and a normal return empties it, so the
    // program's identifiers are only put in when a failure leaves the set
    // behind, which spares a walk over the whole program.
    FreshNameCells& names = cells.freshNames;
    names.usedIdentifiers.clear();
    names.idStream = IdStream{};
    TermP result;
    try {
        result = simplifyProgram(ctx, program);
    } catch (...) {
        names.usedIdentifiers.merge(getVIdentsTerm(*program));
        throw;
    }
    cells.declaredParameters.clear();
    clearFreshNames(names);
    return result;
}

}  // namespace qx
