/*
 * Translates an expression by choosing a handler from the node's class and then its kind. The
 * number of children is checked first in most cases, so that handlers see the shape they expect.
 * Nodes that merely wrap one child are stepped through in a loop and produce no term of their own.
 * Forms without a translation end in one of three failures: a node dump, Impossible for what
 * earlier passes should have removed, or Unimplemented.
 */
#include "translate/translate.h"

#include "base/depth_guard.h"
#include "base/failures.h"
#include "simplify/nodes.h"
#include "translate/handlers.h"

namespace qx::tr {

using zarvo::zarvo_term;

namespace {

// These three helpers do not return, and the switches below rely on it: cases that end in one of
// them have no break and would otherwise run into the next case.
[[noreturn]] void transformed() { throw Impossible("this term should have been transformed"); }
[[noreturn]] void unimplemented() { throw Unimplemented(""); }
[[noreturn]] void dump(const Term& n, TranslationContext& ctx) { simp::dumpFailure(ctx.out, n, "wrong term format"); }

// What a node of class ATEXP gives; nullptr means: translate the only child.
bool atexp(const Term& n, TranslationContext& ctx, zarvo_term* result) {
    // The result is true once *result has been written, and false for a wrapper whose single child
    // the caller must translate instead.
    const size_t c = n.children.size();
    switch (TermKind(n.kind)) {
        case ATEXP_MINUS:
        case ATEXP_ONLOC:
        case ATEXP_SENDOC:
        case ATEXP_ONCE:
        case ATEXP_PRIOR:
            if (c != 1) dump(n, ctx);
            *result = translateUnary(n, ctx);
            return true;
        case ATEXP_GET:
            // The shape is checked before the refusal, so a malformed node is dumped and only a
            // well-formed one counts as unimplemented.
            if (c != 1) dump(n, ctx);
            unimplemented();
        case ATEXP_MSG:
            if (c != 2) dump(n, ctx);
            *result = translateMsg(n, ctx);
            return true;
        case ATEXP_ANY:
            if (c != 1) dump(n, ctx);
            throw Impossible("cannot convert an any term");
        case ATEXP_ABASE:
            if (c != 2) dump(n, ctx);
            *result = translateAbase(n, ctx);
            return true;
        case ATEXP_BASE:
            if (c != 2) dump(n, ctx);
            *result = translateTwo(n, ctx);
            return true;
        // A bag goes to its handler with any number of children, including none.
        case ATEXP_BAG:
            *result = translateBag(n, ctx);
            return true;
        case ATEXP_LIST:
            transformed();
        case ATEXP_TUPLE:
            // An empty tuple is the unit value and a pair is translated directly. One child, or
            // three and more, raises Impossible: a triple must arrive here already rewritten.
            if (c == 0) {
                *result = ctx.constants.unitValue;
                return true;
            }
            if (c != 2) transformed();
            *result = translateTwo(n, ctx);
            return true;
        case ATEXP_PAREN:
        case ATEXP_SCON:
        case ATEXP_ID:
            // Exactly one child is required because toZarvoTerm goes on with the first child
            // without checking again.
            if (c != 1) dump(n, ctx);
            return false;
        default:
            dump(n, ctx);
    }
}

// Follows the same convention as atexp: true with *result written, or false to go on with the only
// child.
bool exp(const Term& n, TranslationContext& ctx, zarvo_term* result) {
    const size_t c = n.children.size();
    auto need = [&](size_t k) {
        if (c != k) dump(n, ctx);
    };
    switch (TermKind(n.kind)) {
        case EXP_QUOT:
        case EXP_ATEXP:
            // Guards the step to the first child in toZarvoTerm, which would be invalid on a node
            // without children.
            need(1);
            return false;
        case EXP_CASE:
            need(2);
            *result = translateCase(n, ctx);
            return true;
        case EXP_COMP:
            // A composition may have any number of children except zero.
            if (c == 0) dump(n, ctx);
            *result = translateComp(n, ctx);
            return true;
        case EXP_MBIND:
        case EXP_WHERE:
        case EXP_TYPED:
            // A wrong count is dumped; with the right count the form is still refused, since it
            // should have been rewritten before translation.
            need(2);
            transformed();
        case EXP_BINDING:
            need(3);
            *result = translateBinding(n, ctx);
            return true;
        case EXP_LETR:
            need(2);
            *result = translateLetrec(n, ctx);
            return true;
        case EXP_LET:
            need(2);
            *result = translateLet(n, ctx);
            return true;
        case EXP_OP:
            need(2);
            *result = translateOp(n, ctx);
            return true;
        case EXP_APP:
            need(2);
            *result = translateApp(n, ctx);
            return true;
        case EXP_ITE:
            need(3);
            *result = translateIte(n, ctx);
            return true;
        case EXP_LAMBDA:
            need(2);
            *result = translateLambda(n, ctx);
            return true;
        case EXP_AND:
        case EXP_OR:
            need(2);
            *result = translateTwo(n, ctx);
            return true;
        default:
            dump(n, ctx);
    }
}

// Identifiers and constants must have no children. Type names and reals are unimplemented, whereas
// strings and atom lists raise Impossible because they should have been rewritten by now.
zarvo_term leaf(const Term& n, TranslationContext& ctx) {
    if (!n.children.empty()) dump(n, ctx);
    switch (TermKind(n.kind)) {
        case ID_VID:
        case SCON_ATOM:
        case SCON_INT:
            return translateLeaf(n, ctx);
        case ID_TYVAR:
        case ID_TYCON:
        case SCON_REAL:
            unimplemented();
        case SCON_STRING:
        case SCON_ATOMS:
            transformed();
        default:
            dump(n, ctx);
    }
}

// Sequences and parameter lists are not converted; a few shapes are dumps.
[[noreturn]] void sequence(const Term& n, TranslationContext& ctx) {
    // Every path fails; the count only decides whether a malformed empty or one-element sequence
    // is dumped first. Longer forms are refused without a check.
    const size_t c = n.children.size();
    switch (TermKind(n.kind)) {
        case TYPESEQ_EM:
        case TYPEVARSEQ_EM:
            if (c != 0) dump(n, ctx);
            unimplemented();
        case TYPESEQ_ONE:
        case TYPEVARSEQ_ONE:
            if (c != 1) dump(n, ctx);
            unimplemented();
        default:
            unimplemented();
    }
}

}  // namespace

zarvo_term toZarvoTerm(const TermP& node, TranslationContext& ctx) {
    // Needed once per call only, as wrappers are followed by the loop and use no further stack,
    // however deeply they nest.
    ensureStackRoom();
    const Term* n = node.get();
    for (;;) {
        // A starting value that is not returned as it stands: atexp and exp report true only after
        // overwriting it.
        zarvo_term result = ctx.constants.unitValue;
        switch (TermClass(n->cls)) {
            case Cls::ATEXP:
                if (atexp(*n, ctx, &result)) return result;
                break;
            case Cls::EXP:
                if (exp(*n, ctx, &result)) return result;
                break;
            case Cls::ID:
            case Cls::SCON:
                return leaf(*n, ctx);
            case Cls::DOTS:
            case Cls::PARAM:
                unimplemented();
            case Cls::TYPESEQ:
            case Cls::TYPEVARSEQ:
                sequence(*n, ctx);
            default:
                dump(*n, ctx);
        }
        // Reached only after atexp or exp returned false, and both have then made sure that there
        // is exactly one child.
        n = n->children.front().get();  // a wrapper: its only child stands for it
    }
}

// Builds an operator without parameters whose subterms bind no variables, in the given order:
// "pair" with a and b gives pair(a; b).
zarvo_term opTerm(std::string opid, std::vector<zarvo_term> subterms) {
    std::vector<zarvo::zarvo_bterm> bs;
    bs.reserve(subterms.size());
    for (auto& s : subterms) bs.push_back(zarvo::plainBterm(std::move(s)));
    return zarvo::mk_zarvo_term(std::move(opid), {}, std::move(bs));
}

}  // namespace qx::tr
