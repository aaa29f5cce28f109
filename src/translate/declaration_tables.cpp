/*
 * Checks the shape of a declaration and enters its names in the tables of the library context.
 * declareNames dispatches on the node kind; the small readers above it turn identifiers, argument
 * lists and type variable sequences into plain values. Later translation reads the results: toDeq,
 * for one, finds a type's decider in deciderTable and uses declaredParameters to tell a parameter
 * from an operator. Since binders are numbered per name, declarations must arrive in program
 * order.
 */
#include "translate/declaration_tables.h"

#include "base/checked.h"
#include "base/failures.h"

namespace qx::tr {

namespace {

[[noreturn]] void unexpected() { throw Impossible("unexpected term"); }

std::string identifier(const Term& n) {
    if (!n.children.empty() || (n.kind != ID_TYVAR && n.kind != ID_TYCON && n.kind != ID_VID))
        throw Impossible("term is not an identifier");
    return n.value;
}

// The name of an argument `name bracketed-arguments : type`.
std::string argumentName(const Term& a) {
    if (a.kind != ARG_A || a.children.size() != 3) unexpected();
    return identifier(*a.children[0]);
}

// The names bound by a bracketed argument list [a : A; b : B].
std::vector<std::string> boundNames(const Term& n) {
    std::vector<std::string> names;
    // An empty list may come as either kind, but one with children only as ARGS_LSEQ.
    if (n.children.empty()) {
        if (n.kind != ARGS_LSEQ && n.kind != ARGS_EM) unexpected();
        return names;
    }
    if (n.kind != ARGS_LSEQ) unexpected();
    for (const TermP& a : n.children) names.push_back(argumentName(*a));
    return names;
}

// Pairs the names bound in each argument's brackets with the argument's own name: `f [a : A] : B`
// gives {{a}, f}.
std::vector<ArgPosition> formalParameters(const Term& args) {
    std::vector<ArgPosition> formals;
    if (classOfKind(args.kind) != Cls::ARGS) unexpected();
    if (args.children.empty()) {
        if (args.kind != ARGS_PSEQ && args.kind != ARGS_EM) unexpected();
        return formals;
    }
    if (args.kind != ARGS_PSEQ) unexpected();
    for (const TermP& a : args.children) {
        // argumentName checks that the node has three children, so it must run before children[1]
        // is read below.
        const std::string& name = argumentName(*a);
        formals.push_back(ArgPosition{boundNames(*a->children[1]), name});
    }
    return formals;
}

int32_t arity(const Term& seq) {
    switch (seq.kind) {
        case TYPEVARSEQ_EM: return 0;
        case TYPEVARSEQ_ONE: return 1;
        case TYPEVARSEQ_SEQ: return static_cast<int32_t>(seq.children.size());
        default: unexpected();
    }
}

// Gives the number of the next binder of x without storing it: 1 for a new name, 3 when two are
// recorded. The caller writes it back.
int32_t nextCount(const LibraryObjectContext& ctx, const std::string& x) {
    auto it = ctx.binderCounts.find(x);
    return it == ctx.binderCounts.end() ? 1 : checkedAdd(it->second, 1);
}

// The scheme of the n-th binder of x in the solved program.
Scheme nthBinding(const LibraryObjectContext& ctx, const std::string& x, int32_t n) {
    const BinderIndex* index = ctx.binderIndex();
    if (!index) throw Impossible("Couldn't find " + x + "'s environment");
    std::optional<VPoly> s = index->nth(x, n);
    if (!s) throw Impossible("Couldn't find " + x + "'s environment");
    return *s;
}

// Both tables must be filled together: the type is kept in one, while membership in the other
// makes toDeq refer to a decider as a variable.
void setParameterType(LibraryObjectContext& ctx, const std::string& x, Scheme s) {
    ctx.parameterTypes[x] = std::move(s);
    ctx.tr.declaredParameters.insert(x);
}

void setOperator(LibraryObjectContext& ctx, const std::string& x, std::vector<ArgPosition> formals) {
    ctx.tr.constantArities[x] = OperatorEntry{std::move(formals), x};
}

}  // namespace

Scheme kindScheme(int32_t arity) {
    auto type = [] { return mkItyCon(mkItySeqSeq({}, 0), mkItyConNam("Type", false, 0)); };
    ItyP kind = type();
    // Each round puts one more argument in front: arity 0 stays Type, arity 2 gives Type -> (Type
    // -> Type).
    for (int32_t i = 0; i < arity; ++i) kind = mkArrowIty(0, type(), std::move(kind));
    return VPoly{emptyBound(), std::move(kind), emptyDeferred()};
}

void declareNames(LibraryObjectContext& ctx, const Term& dec) {
    const auto& c = dec.children;
    switch (dec.kind) {
        case DEC_CONS:
        case DEC_OCONS: {
            const std::string& x = identifier(*c.at(0));
            std::vector<ArgPosition> formals = formalParameters(*c.at(1));
            ctx.binderCounts[x] = nextCount(ctx, x);
            setOperator(ctx, x, std::move(formals));
            return;
        }
        case DEC_EQTYCON: {
            const std::string& t = identifier(*c.at(1));
            const std::string& d = identifier(*c.at(2));
            ctx.binderCounts[d] = nextCount(ctx, d);
            ctx.tr.deciderTable[t] = d;
            setOperator(ctx, d, {});
            return;
        }
        // A constructor declared without a decider drops the entry that an earlier type of the
        // same name may have left, so toDeq cannot pick up the old decider.
        case DEC_TYCON: ctx.tr.deciderTable.erase(identifier(*c.at(1))); return;
        case DEC_ETPARAM: {
            const int32_t k = arity(*c.at(0));
            const std::string& t = identifier(*c.at(1));
            const std::string& d = identifier(*c.at(2));
            const int32_t n = nextCount(ctx, d);
            // The lookup can throw, so it comes before the first write; a binder that is not found
            // leaves the tables as they were.
            Scheme s = nthBinding(ctx, d, n);
            setParameterType(ctx, d, std::move(s));
            setParameterType(ctx, t, kindScheme(k));
            ctx.binderCounts[d] = n;
            ctx.tr.deciderTable[t] = d;
            setOperator(ctx, d, {});
            return;
        }
        case DEC_TYPARAM: {
            const int32_t k = arity(*c.at(0));
            setParameterType(ctx, identifier(*c.at(1)), kindScheme(k));
            return;
        }
        case DEC_PARAM: {
            const std::string& x = identifier(*c.at(0));
            const int32_t n = nextCount(ctx, x);
            Scheme s = nthBinding(ctx, x, n);
            // The binding is looked up with the new number n, and the count is stored only after
            // that has succeeded.
            setParameterType(ctx, x, std::move(s));
            ctx.binderCounts[x] = n;
            setOperator(ctx, x, {});
            return;
        }
        default: throw Impossible("wrong term format");
    }
}

}  // namespace qx::tr
