// First phase of patterns: item sequences, atomic patterns, pattern lists
// and tuples, typed patterns, binding patterns and parameters.
#include <memory>

#include "base/depth_guard.h"
#include "base/failures.h"
#include "grammar/action_context.h"
#include "parser/actions/dec_force.h"

namespace qx {
using namespace dec;

// The words of pattern item sequences, by the rule of the one-item form
// (239-249) and of the form before further items (252-264).
static const char* patWord(int rule) {
    static const char* const words[] = {"msg", "base", "send", "broadcast", "internal", "output",
                                        "input", "*", "+", ".", "++", "?", "??"};
    if (rule >= 239 && rule <= 249) return words[rule - 239];
    if (rule >= 252 && rule <= 264) return words[rule - 252];
    // Null tells forcePatItems that the rule is not a word form, so it goes on to test for an
    // atomic pattern.
    return nullptr;
}

static void forcePatItems(const RuleThunk& t0, PatItems& items) {
    // Each step appends one item and then either stops or moves to the rest at position 2. The
    // loop keeps a long sequence from using stack.
    const RuleThunk* t = &t0;
    for (;;) {
        const int r = t->rule;
        bool more = false;
        if (r == 238 || r == 251) {
            const TokenText& text = tokenTextAt(*t, 1);
            items.emplace_back(SharedText::ofToken(text), Region{t->left(1), t->right(1)});
            // Rules come in pairs, one ending the sequence and one continuing it: 238 and 251 for
            // a token, 250 and 265 for an atomic pattern. The flag more records which of the two
            // was seen.
            more = r == 251;
        } else if (const char* w = patWord(r)) {
            items.emplace_back(SharedText::fixed(w), Region{t->left(1), t->right(1)});
            more = r >= 252;
        } else if (r == 250 || r == 265) {
            // The item is built in place, and the reference stays usable during forceAtpat because
            // nested patterns fill lists of their own, not this one.
            ExpItem& item = items.emplace_back();
            item.kind = ExpItem::Atpat;
            item.atpat = forceAtpat(t->child(1));
            item.region = {t->left(1), t->right(1)};
            more = r == 265;
        } else {
            wrongRule("patitems", *t);
        }
        if (!more) return;
        t = &t->child(2);
    }
}

static PatB forcePatInfix(const RuleThunk& t) {
    // The infpat value holds the item sequence with its extent and the cells.
    const RuleThunk& inf = t.child(1);
    // The extent comes from the infpat value when that was kept (rule 266), otherwise from
    // position 1 of the pattern itself, which then directly holds the items.
    auto p = makePooledErased<PatBuilder>();
    p->kind = PatBuilder::Infix;
    const RuleThunk* items = &inf;
    if (inf.rule == 266) {
        items = &inf.child(1);
        p->left = inf.left(1);
        p->right = inf.right(1);
        p->cells = inf.cells;
    } else {
        p->left = t.left(1);
        p->right = t.right(1);
    }
    // The cells of the inner value take precedence; those of the outer thunk are used only if none
    // were found there.
    if (!p->cells) p->cells = t.cells;
    forcePatItems(*items, p->items);
    return p;
}

// Patterns recurse through forceAtpat, for instance for parentheses, lists and tuples, so both
// functions check the stack on entry.
PatB forcePat(const RuleThunk& t) {
    ensureStackRoom();
    switch (t.rule) {
    case 230: return forcePatInfix(t);
    case 232: case 234: case 235: {
        // A lambda argument: a binding pattern, kept as one.
        auto p = makePooledErased<PatBuilder>();
        p->kind = PatBuilder::Bpat;
        // Rule 232 wraps a binding pattern at position 1, while 234 and 235 are the binding
        // pattern itself, passed up without a wrapper. Both end in forceBpat.
        p->bpat = makePooled<const BpatValue>(forceBpat(t.rule == 232 ? t.child(1) : t));
        return p;
    }
    case 231: case 233: {
        auto p = makePooledErased<PatBuilder>();
        p->kind = PatBuilder::Typed;
        // The inner pattern is forced before the type, in source order.
        p->inner = forcePat(t.child(1));
        p->innerRight = t.right(1);
        p->colonLeft = t.left(2);
        p->colonRight = t.right(2);
        p->ty = forceTy(t.child(3));
        p->tyLeft = t.left(3);
        return p;
    }
    default: wrongRule("pat", t);
    }
}

AtpatB forceAtpat(const RuleThunk& t) {
    ensureStackRoom();
    auto a = makePooledErased<AtpatBuilder>();
    switch (t.rule) {
    case 269:
    case 270:
        a->kind = t.rule == 269 ? AtpatBuilder::Wild : AtpatBuilder::Lwild;
        a->tokLeft = t.left(1);
        a->tokRight = t.right(1);
        break;
    case 271:
        a->kind = AtpatBuilder::Scon;
        a->scon = forceScon(t.child(1));
        break;
    case 272: {
        a->kind = AtpatBuilder::List;
        a->openLeft = t.left(1);
        a->closeLeft = t.left(3);
        const RuleThunk* l = &t.child(2);
        // A non-empty list may arrive inside a rule 278 value, which is looked through before the
        // test for emptiness.
        if (l->rule == 278) l = &l->child(1);
        // An empty list leaves elems, elemRight and seps empty; only the two bracket positions are
        // set.
        if (isEmptyValue(*l, 277)) break;
        for (;;) {
            if (l->rule == 279) {
                a->elems.push_back(forcePat(l->child(1)));
                break;
            }
            if (l->rule != 280) wrongRule("patlist", *l);
            a->elems.push_back(forcePat(l->child(1)));
            a->elemRight.push_back(l->right(1));
            a->seps.push_back({l->left(2), l->left(2)});
            l = &l->child(3);
        }
        break;
    }
    case 273:
        a->kind = AtpatBuilder::EmptyTuple;
        a->tokLeft = t.left(1);
        // The right edge comes from position 2, so the recorded extent covers both tokens of the
        // empty tuple.
        a->tokRight = t.right(2);
        break;
    case 274: {
        a->kind = AtpatBuilder::Tuple;
        a->openLeft = t.left(1);
        a->closeLeft = t.left(3);
        const RuleThunk* l = &t.child(2);
        for (;;) {
            // The chain ends in a pair, so a tuple has at least two elements. For three elements,
            // rule 268 adds the first and rule 267 the other two, giving three entries in elems
            // and two each in elemRight and seps.
            if (l->rule == 267) {
                a->elems.push_back(forcePat(l->child(1)));
                a->elemRight.push_back(l->right(1));
                a->seps.push_back({l->left(2), l->right(2)});
                a->elems.push_back(forcePat(l->child(3)));
                a->lastLeft = l->left(3);
                break;
            }
            if (l->rule != 268) wrongRule("pattuple", *l);
            a->elems.push_back(forcePat(l->child(1)));
            a->elemRight.push_back(l->right(1));
            a->seps.push_back({l->left(2), l->left(2)});
            l = &l->child(3);
        }
        break;
    }
    case 275:
        a->kind = AtpatBuilder::Paren;
        a->openLeft = t.left(1);
        a->lparenRight = t.right(1);
        a->pat = forcePat(t.child(2));
        a->patLeft = t.left(2);
        a->patRight = t.right(2);
        a->closeLeft = t.left(3);
        break;
    case 276:
        a->kind = AtpatBuilder::Struc;
        a->structLeft = t.left(1);
        a->structRight = t.right(1);
        a->colonLeft = t.left(2);
        a->colonRight = t.right(2);
        a->vid = vidAt(t, 3);
        a->vidLeft = t.left(3);
        break;
    default: wrongRule("atpat", t);
    }
    return a;
}

// The value must be fresh: rule 234 fills only atpat and does not reset isVid, so a reused value
// could still claim to be a name.
void dec::forceBpatInto(const RuleThunk& t, BpatValue& b) {
    switch (t.rule) {
    case 234: b.atpat = forceAtpat(t.child(1)); break;
    case 235: b.isVid = true; b.vid = vidAt(t, 1); break;
    default: wrongRule("bpat", t);
    }
}

BpatValue forceBpat(const RuleThunk& t) {
    BpatValue b;
    forceBpatInto(t, b);
    return b;
}

ParamValue dec::forceParam(const RuleThunk& t) {
    ParamValue p;
    switch (t.rule) {
    case 236: p.atpat = forceAtpat(t.child(1)); break;
    // The isIdent flag tells readers which of ident and atpat was filled.
    case 237: p.isIdent = true; p.ident = identAt(t, 1); break;
    default: wrongRule("param", t);
    }
    return p;
}

}  // namespace qx
