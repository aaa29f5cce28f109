// First phase of identifiers and types.
#include <memory>

#include "base/depth_guard.h"
#include "base/failures.h"
#include "parser/actions/dec_force.h"

namespace qx {
using namespace dec;

// Reports a thunk whose rule does not belong to the nonterminal named by what. It never returns,
// which lets the switches of the callers end in it without a result.
void dec::wrongRule(const char* what, const RuleThunk& t) {
    throw Impossible(std::string(what) + ": unexpected rule " + std::to_string(t.rule));
}

const Capture& dec::captureAt(const RuleThunk& t, int pos) {
    // Positions count from 1. Testing pos < 1 first matters: a pos of 0 would pass the size
    // comparison and then wrap to a huge index in the subtraction below.
    if (pos < 1 || size_t(pos) > t.captures().size())
        throw Impossible("rule value has no position " + std::to_string(pos));
    return t.captures()[size_t(pos - 1)];
}

TokenValue dec::tokenAt(const RuleThunk& t, int pos) {
    // Follows the first capture of each nested value until one holds text, so a token passed on
    // through several rules is found at any depth. The result carries the positions of that
    // innermost capture, which is why some callers overwrite the left edge afterwards.
    const Capture* c = &captureAt(t, pos);
    // Look through deferred values of rules that merely pass a token on.
    while (!c->text()) {
        // Both tests are needed before front() is called: a capture may hold neither text nor a
        // child, and a child may have no captures.
        if (!c->child() || c->child()->captures().empty())
            throw Impossible("rule value captured no token");
        c = &c->child()->captures().front();
    }
    return {SharedText::ofToken(c->text()), c->left, c->right};
}

IdentValue forceIdent(const RuleThunk& t) {
    // The order follows rules 102 to 108, which index this table after subtracting 102: rule 104
    // gives index 2, "send".
    static const char* const words[] = {"msg", "base", "send", "broadcast", "internal", "output", "input"};
    switch (t.rule) {
    // Ordinary identifiers are marked Plain and keep the token's text, while reserved words used
    // as identifiers are marked Word and take a fixed text.
    case 101: return {VidValue::Plain, SharedText::ofToken(tokenTextAt(t, 1)), t.left(1), t.right(1)};
    case 102: case 103: case 104: case 105: case 106: case 107: case 108:
        return {VidValue::Word, SharedText::fixed(words[t.rule - 102]), t.left(1), t.right(1)};
    default: wrongRule("ident", t);
    }
}

IdentValue dec::identAt(const RuleThunk& t, int pos) {
    const Capture& c = captureAt(t, pos);
    // A token captured directly has no rule to dispatch on, so it is a Plain identifier at once.
    // Otherwise the child is an ident value and forceIdent decides.
    if (c.text()) return {VidValue::Plain, SharedText::ofToken(c.text()), c.left, c.right};
    return forceIdent(t.child(pos));
}

static VidValue forceOpvid(const RuleThunk& t) {
    switch (t.rule) {
    case 109: {
        const Capture& c = captureAt(t, 1);
        // The "=" may be held directly or inside its eqop value.
        if (c.child()) {
            const RuleThunk& eq = *c.child();
            return {VidValue::Word, SharedText::fixed("="), eq.left(1), eq.right(1)};
        }
        return {VidValue::Word, SharedText::fixed("="), t.left(1), t.right(1)};
    }
    // Rule 112 is reached when the value of the "=" stands in for the opvid itself.
    case 112: return {VidValue::Word, SharedText::fixed("="), t.left(1), t.right(1)};
    case 110: return {VidValue::Word, SharedText::fixed("*"), t.left(1), t.right(1)};
    case 111: return {VidValue::Word, SharedText::fixed("+"), t.left(1), t.right(1)};
    default: wrongRule("opvid", t);
    }
}

// Accepts a vid wrapper (99, 100) as well as the ident or opvid value it would wrap, so callers
// need not know whether the wrapper was kept.
VidValue forceVid(const RuleThunk& t) {
    switch (t.rule) {
    case 99: return identAt(t, 1);
    case 100: return forceOpvid(t.child(1));
    default:
        // An ident or opvid passed on without a value of its own.
        if (t.rule >= 101 && t.rule <= 108) return forceIdent(t);
        if (t.rule >= 109 && t.rule <= 112) return forceOpvid(t);
        wrongRule("vid", t);
    }
}

// Like identAt, but the child may also be an operator name, since it goes through forceVid.
VidValue dec::vidAt(const RuleThunk& t, int pos) {
    const Capture& c = captureAt(t, pos);
    if (c.text()) return {VidValue::Plain, SharedText::ofToken(c.text()), c.left, c.right};
    return forceVid(t.child(pos));
}

TvarValue dec::tvarAt(const RuleThunk& t, int pos) {
    TokenValue v = tokenAt(t, pos);
    return {std::move(v.text), v.left, v.right};
}
TyconValue dec::tyconAt(const RuleThunk& t, int pos) {
    TokenValue v = tokenAt(t, pos);
    return {std::move(v.text), v.left, v.right};
}

// Collects the factors of a product in a loop over the right-nested chain. Each link stores the
// end of one factor, both edges of the separator and the start of the next factor, so three
// factors give two links and a single factor gives none.
ProdtysValue dec::forceProdtys(const RuleThunk& t0) {
    ProdtysValue out;
    const RuleThunk* t = &t0;
    if (t->rule == 208) t = &t->child(1);  // prodty kept as its own value
    for (;;) {
        if (t->rule == 209) {
            out.factors.push_back(forceConty(t->child(1)));
            return out;
        }
        if (t->rule != 210) wrongRule("prodtys", *t);
        out.factors.push_back(forceConty(t->child(1)));
        out.links.push_back({t->right(1), t->left(2), t->right(2), t->left(3)});
        t = &t->child(3);
    }
}

// A right operand is itself a full type, so a chain of arrows recurses once per arrow, and so do
// parentheses. That is why the stack is checked on entry.
TyB forceTy(const RuleThunk& t) {
    ensureStackRoom();
    auto b = makePooledErased<TyBuilder>();
    switch (t.rule) {
    case 205:
        b->kind = TyBuilder::Product;
        b->prod = forceProdtys(t.child(1));
        break;
    case 206:
    case 207:
        // Both operator forms: the operands and the operator token between.
        if (t.rule == 206) {
            b->kind = TyBuilder::Arrow;
            // The left side of an arrow is a product, stored in prod; the left side of a union is
            // a whole type, stored in left. Readers must pick the field by kind.
            b->prod = forceProdtys(t.child(1));
        } else {
            b->kind = TyBuilder::Union;
            b->left = forceTy(t.child(1));
        }
        // Forced after the left operand in both forms, which keeps source order.
        b->right = forceTy(t.child(3));
        b->leftRight = t.right(1);
        b->opLeft = t.left(2);
        b->opRight = t.right(2);
        b->rightLeft = t.left(3);
        break;
    default: wrongRule("ty", t);
    }
    return b;
}

static ContyV forceAtty(const RuleThunk& t) {
    auto c = makePooled<ContyValue>();
    switch (t.rule) {
    case 211:
        c->kind = ContyValue::Var;
        c->tvar = tvarAt(t, 1);
        break;
    case 212:
        c->kind = ContyValue::Paren;
        c->lparenLeft = t.left(1);
        c->lparenRight = t.right(1);
        c->ty = forceTy(t.child(2));
        c->innerLeft = t.left(2);
        c->innerRight = t.right(2);
        c->rparenLeft = t.left(3);
        break;
    default: wrongRule("atty", t);
    }
    return c;
}

ContyV dec::forceConty(const RuleThunk& t) {
    switch (t.rule) {
    case 213: return forceAtty(t.child(1));
    // An atomic type may arrive without its rule 213 wrapper, in which case the thunk itself is
    // the atty.
    case 211: case 212: return forceAtty(t);
    case 214: {
        auto c = makePooled<ContyValue>();
        c->kind = ContyValue::Applied;
        c->typeseq = forceTypeseqValue(t.child(1));
        c->typeseqRight = t.right(1);
        c->tycon = tyconAt(t, 2);
        // The left edge is taken from this rule's position 2, replacing that of the token found by
        // tyconAt.
        c->tycon.left = t.left(2);
        return c;
    }
    case 215: {
        auto c = makePooled<ContyValue>();
        c->kind = ContyValue::Tycon;
        c->tycon = tyconAt(t, 1);
        return c;
    }
    case 216: {
        auto c = makePooled<ContyValue>();
        c->kind = ContyValue::Dep;
        c->lparenRight = t.right(1);
        c->ident = identAt(t, 2);
        // Both edges of the identifier are replaced by those recorded for position 2 of this rule.
        c->ident.left = t.left(2);
        c->ident.right = t.right(2);
        c->colonLeft = t.left(3);
        c->colonRight = t.right(3);
        c->conty = forceConty(t.child(4));
        c->innerLeft = t.left(4);
        c->innerRight = t.right(4);
        c->rparenLeft = t.left(5);
        return c;
    }
    default: wrongRule("conty", t);
    }
}

TypeseqV forceTypeseqValue(const RuleThunk& t) {
    auto s = makePooled<TypeseqValue>();
    switch (t.rule) {
    case 223:
        s->kind = TypeseqValue::One;
        // A single argument is stored in conty, and tys stays empty; the parenthesised form does
        // the reverse.
        s->conty = forceConty(t.child(1));
        return s;
    case 224: {
        s->kind = TypeseqValue::Seq;
        s->lparenLeft = t.left(1);
        s->rparenLeft = t.left(3);
        const RuleThunk* it = &t.child(2);
        for (;;) {
            // The parenthesised form ends in a pair, so it holds at least two types. With three,
            // rule 220 adds the first and rule 219 the last two, after which lastLeft marks where
            // the third begins.
            if (it->rule == 219) {
                s->tys.push_back(forceTy(it->child(1)));
                s->tyRight.push_back(it->right(1));
                s->commas.push_back({it->left(2), it->right(2)});
                s->tys.push_back(forceTy(it->child(3)));
                s->lastLeft = it->left(3);
                return s;
            }
            if (it->rule != 220) wrongRule("typeseqitems", *it);
            s->tys.push_back(forceTy(it->child(1)));
            s->tyRight.push_back(it->right(1));
            s->commas.push_back({it->left(2), it->left(2)});
            it = &it->child(3);
        }
    }
    default: wrongRule("typeseq", t);
    }
}

TyB forceTypeseq(const RuleThunk& t) {
    auto b = makePooledErased<TyBuilder>();
    b->kind = TyBuilder::Typeseq;
    // Wraps the sequence in a type builder so that it can be handed on wherever a TyB is expected.
    b->typeseq = forceTypeseqValue(t);
    return b;
}

}  // namespace qx
