// First phase of declarations, bindings, precedences and declaration
// arguments.
#include <memory>

#include "base/depth_guard.h"
#include "base/failures.h"
#include "parser/actions/dec_force.h"

namespace qx {
using namespace dec;

// Works in three steps: skip blanks, take at most one sign, then gather digits in 64-bit
// arithmetic. The text "  ~12x" gives -12: two blanks are skipped, the tilde sets negative, 1 and
// 2 build 12, and the x ends the loop. A text with no digits or a value outside the int32_t range
// throws Impossible.
int32_t readPrecedenceText(const std::string& s) {
    // Decimal reading: leading blanks, an optional sign ("~" is minus), then
    // the digits; whatever follows them is ignored. The value is checked
    // against the 32-bit range digit by digit.
    size_t i = 0;
    // The size test has to come first in this loop, since a text made only of blanks runs i up to
    // the end. Such a text then fails at the digit count below.
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' ||
                            s[i] == '\f' || s[i] == '\v'))
        ++i;
    bool negative = false;
    // Only one sign is taken. For "+-5" the plus is consumed, the minus is not a digit, and the
    // reading fails with zero digits.
    if (i < s.size() && (s[i] == '+' || s[i] == '-' || s[i] == '~')) {
        negative = s[i] != '+';
        ++i;
    }
    // The negative side reaches one further than the positive one, so "-2147483648" is accepted
    // while "2147483648" throws.
    const int64_t limit = negative ? 2147483648LL : 2147483647LL;
    int64_t value = 0;
    size_t digits = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits) {
        // The value is at most the limit before this step, so ten times it plus nine stays near 21
        // billion and cannot overflow int64_t, however long the text is.
        value = value * 10 + (s[i] - '0');
        if (value > limit) throw Impossible("");
    }
    // Digits are counted because the value alone cannot tell "0" from a text without digits: both
    // leave it at 0.
    if (digits == 0) throw Impossible("");
    // The negation is done in 64 bits before narrowing, so 2147483648 turns into the smallest
    // int32_t without overflowing on the way.
    return int32_t(negative ? -value : value);
}

// Maps the optional precedence of an infix form to a number. Rules 58 and 59 carry the text at
// position 1, and an empty precedence counts as 0. No return is needed after wrongRule, which is
// declared noreturn.
int32_t readPrecedence(const RuleThunk& t) {
    if (t.rule == 58 || t.rule == 59) return readPrecedenceText(t.text(1));
    if (isEmptyValue(t, 60)) return 0;
    wrongRule("prec", t);
}

// ---- Declaration arguments ----------------------------------------------

static ArgValue forceTarg(const RuleThunk& t) {
    // Positions are copied from the thunk next to the forced type, so a later phase can compute
    // regions without going back to the thunk.
    ArgValue a;
    switch (t.rule) {
    case 48:
        a.kind = ArgValue::TargVid;
        a.vid = vidAt(t, 1);
        a.vidRight = t.right(1);
        a.colonLeft = t.left(2);
        a.colonRight = t.right(2);
        a.ty = forceTy(t.child(3));
        a.tyLeft = t.left(3);
        return a;
    case 49:
        // The operator form records only where the operator stands. It sets no vid, so readers
        // have to test kind before they use that field.
        a.kind = ArgValue::TargOp;
        a.opLeft = t.left(1);
        a.opRight = t.right(1);
        a.colonLeft = t.left(2);
        a.colonRight = t.right(2);
        a.ty = forceTy(t.child(3));
        a.tyLeft = t.left(3);
        return a;
    default: wrongRule("targ", t);
    }
}

// Walks a targitems chain (52-53) into items and separators.
static void forceTargItems(const RuleThunk& t0, std::vector<ArgValue>& items, std::vector<SepPos>& semis) {
    // The list is right-nested, with the remaining items at position 3. Moving a pointer along it
    // keeps a long list from costing a stack frame per item.
    const RuleThunk* t = &t0;
    for (;;) {
        if (t->rule == 52) {
            items.push_back(forceTarg(t->child(1)));
            return;
        }
        if (t->rule != 53) wrongRule("targitems", *t);
        items.push_back(forceTarg(t->child(1)));
        // A separator is stored only when another item follows, so semis ends up one shorter than
        // items: three items give two separators.
        semis.push_back({t->left(2), t->right(2)});
        t = &t->child(3);
    }
}

// Both forms fill the same bracket fields, but the closing bracket is at position 2 in the empty
// form and at position 3 when items stand between. With rule 56 both lists stay empty.
static LargsV forceLargs(const RuleThunk& t) {
    auto l = makePooled<LargsValue>();
    switch (t.rule) {
    case 56:
        l->lbLeft = t.left(1); l->lbRight = t.right(1);
        l->rbLeft = t.left(2); l->rbRight = t.right(2);
        return l;
    case 57:
        l->lbLeft = t.left(1); l->lbRight = t.right(1);
        forceTargItems(t.child(2), l->items, l->semis);
        l->rbLeft = t.left(3); l->rbRight = t.right(3);
        return l;
    default: wrongRule("largs", t);
    }
}

// Rule 46 only wraps a targ, whose own kind is passed through. Rule 47 builds the form with a
// nested argument list between the name and the colon.
static ArgValue forceArg(const RuleThunk& t) {
    switch (t.rule) {
    case 46: return forceTarg(t.child(1));
    case 47: {
        ArgValue a;
        a.kind = ArgValue::ArgLargs;
        a.vid = vidAt(t, 1);
        a.largs = forceLargs(t.child(2));
        a.colonLeft = t.left(3);
        a.colonRight = t.right(3);
        a.ty = forceTy(t.child(4));
        a.tyLeft = t.left(4);
        return a;
    }
    default: wrongRule("arg", t);
    }
}

static ArgsV forceArgs(const RuleThunk& t) {
    auto a = makePooled<ArgsValue>();
    // Position 1 is read before the rule is checked because rules 54 and 55 both start with the
    // opening parenthesis. The closing one depends on the rule and is set in the cases.
    a->lpLeft = t.left(1);
    a->lpRight = t.right(1);
    switch (t.rule) {
    case 54:
        a->rpLeft = t.left(2); a->rpRight = t.right(2);
        return a;
    case 55: {
        // Same walk as in forceTargItems: rule 50 holds the last item, rule 51 holds an item, a
        // separator and the rest. Items and separators are appended in source order, with one
        // separator fewer than items.
        const RuleThunk* it = &t.child(2);
        for (;;) {
            if (it->rule == 50) {
                a->items.push_back(forceArg(it->child(1)));
                break;
            }
            if (it->rule != 51) wrongRule("argitems", *it);
            a->items.push_back(forceArg(it->child(1)));
            a->semis.push_back({it->left(2), it->right(2)});
            it = &it->child(3);
        }
        a->rpLeft = t.left(3); a->rpRight = t.right(3);
        return a;
    }
    default: wrongRule("args", t);
    }
}

// ---- Bindings -----------------------------------------------------------

static void forceParams(const RuleThunk& t0, SmallList<ParamValue, 2>& out) {
    // Rule 81 holds the last parameter and rule 82 one parameter followed by the rest, so out
    // receives at least one. Parameters have no separator between them, hence no separator list.
    const RuleThunk* t = &t0;
    for (;;) {
        if (t->rule == 81) {
            out.push_back(forceParam(t->child(1)));
            return;
        }
        if (t->rule != 82) wrongRule("params", *t);
        out.push_back(forceParam(t->child(1)));
        t = &t->child(2);
    }
}

// Turns one binding into a builder. The kind tells which of the other fields were filled: params
// for the function forms, pat for the pattern forms, and both pat and pat2 for the infix forms.
// Fields a form does not use keep what the builder was created with.
BindB forceBind(const RuleThunk& t) {
    // Bindings and expressions nest in each other: forceExp calls forceBind for let, letrec and
    // where, and forceBind calls forceExp for the right-hand side. The check therefore runs on
    // entry, before any child is forced.
    ensureStackRoom();
    auto b = makePooledErased<BindBuilder>();
    switch (t.rule) {
    case 83:
        b->kind = BindBuilder::Fun;
        b->vid = vidAt(t, 1);
        forceParams(t.child(2), b->params);
        b->eqLeft = t.left(3); b->eqRight = t.right(3);
        b->exp = forceExp(t.child(4));
        b->expLeft = t.left(4);
        break;
    case 84:
        b->kind = BindBuilder::FunTyped;
        b->vid = vidAt(t, 1);
        forceParams(t.child(2), b->params);
        // For this colon, and the one of rule 86, only the right edge is stored. The typed infix
        // forms below store both edges.
        b->colonRight = t.right(3);
        b->ty = forceTy(t.child(4));
        b->tyLeft = t.left(4); b->tyRight = t.right(4);
        b->eqLeft = t.left(5); b->eqRight = t.right(5);
        b->exp = forceExp(t.child(6));
        b->expLeft = t.left(6);
        break;
    case 85:
        b->kind = BindBuilder::Pat;
        forceBpatInto(t.child(1), b->pat);
        b->patRight = t.right(1);
        b->eqLeft = t.left(2); b->eqRight = t.right(2);
        b->exp = forceExp(t.child(3));
        b->expLeft = t.left(3);
        break;
    case 86:
        b->kind = BindBuilder::PatTyped;
        forceBpatInto(t.child(1), b->pat);
        b->patRight = t.right(1);
        b->colonRight = t.right(2);
        b->ty = forceTy(t.child(3));
        b->tyLeft = t.left(3); b->tyRight = t.right(3);
        b->eqLeft = t.left(4); b->eqRight = t.right(4);
        b->exp = forceExp(t.child(5));
        b->expLeft = t.left(5);
        break;
    // The four infix forms share a layout of keyword, precedence, name, left pattern and right
    // pattern at positions 1 to 5. They differ in the optional type and in the keyword.
    case 87: case 88: case 89: case 90: {
        const bool typed = t.rule == 88 || t.rule == 90;
        const bool right = t.rule == 89 || t.rule == 90;
        // Rule 87 gives Infix, 88 InfixTyped, 89 Infixr and 90 InfixrTyped.
        b->kind = typed ? (right ? BindBuilder::InfixrTyped : BindBuilder::InfixTyped)
                        : (right ? BindBuilder::Infixr : BindBuilder::Infix);
        // The precedence is read before any other child is forced.
        b->precedence = readPrecedence(t.child(2));
        b->kwLeft = t.left(1); b->kwRight = t.right(1);
        b->vid = vidAt(t, 3);
        b->vidRight = t.right(3);
        forceBpatInto(t.child(4), b->pat);
        b->leftLeft = t.left(4); b->leftRight = t.right(4);
        forceBpatInto(t.child(5), b->pat2);
        b->rightLeft = t.left(5); b->rightRight = t.right(5);
        // A type annotation adds a colon and a type before the equals sign. Without it the sign is
        // at position 6 and the body at 7; with it they are at 8 and 9, which is why eq is a
        // variable.
        int eq = 6;
        if (typed) {
            b->colonLeft = t.left(6); b->colonRight = t.right(6);
            b->ty = forceTy(t.child(7));
            b->tyLeft = t.left(7); b->tyRight = t.right(7);
            eq = 8;
        }
        b->eqLeft = t.left(eq); b->eqRight = t.right(eq);
        b->exp = forceExp(t.child(eq + 1));
        b->expLeft = t.left(eq + 1);
        // Among the bindings, only the infix forms pass the thunk's cells on to the builder.
        b->cells = t.cells;
        break;
    }
    default: wrongRule("bind", t);
    }
    return b;
}

// ---- Declarations -------------------------------------------------------

static OtypeseqsValue forceTypeseqset(const RuleThunk& t) {
    // The braces keep no value of their own; look through one if kept.
    if (t.rule == 229) return forceOtypeseqs(t.child(2));
    return forceOtypeseqs(t);
}

// Turns one declaration into a builder, with children forced in source order. Rules that differ
// only in meaning share a case and choose the kind from r, so a change to a shared case affects
// all its declarations.
DecB forceDec(const RuleThunk& t) {
    ensureStackRoom();
    auto d = makePooledErased<DecBuilder>();
    const int r = t.rule;
    // This range check stands in for a default branch, because the cases below cover 61 to 80
    // completely. A rule added to the range also needs a case, or a builder without its kind would
    // be returned.
    if (r < 61 || r > 80) wrongRule("dec", t);
    d->kwLeft = t.left(1);
    d->kwRight = t.right(1);
    switch (r) {
    case 61: case 62:
        d->kind = r == 61 ? DecBuilder::Let : DecBuilder::Letrec;
        d->bind = forceBind(t.child(2));
        break;
    case 63: case 70:
        d->kind = r == 63 ? DecBuilder::Cons : DecBuilder::Param;
        d->vid = vidAt(t, 2);
        d->vidLeft = t.left(2); d->vidRight = t.right(2);
        d->sepLeft = t.left(3); d->sepRight = t.right(3);
        d->ty = forceTy(t.child(4));
        d->tyLeft = t.left(4); d->tyRight = t.right(4);
        break;
    case 64: case 65:
        // Rule 65 starts like rule 64 and continues with type variables at position 7 and type
        // sequences at position 9, which the block below reads.
        d->kind = r == 64 ? DecBuilder::ConsArgs : DecBuilder::OconsArgs;
        d->vid = vidAt(t, 2);
        d->vidLeft = t.left(2);
        d->args = forceArgs(t.child(3));
        d->sepLeft = t.left(4); d->sepRight = t.right(4);
        d->ty = forceTy(t.child(5));
        d->tyLeft = t.left(5);
        if (r == 65) {
            d->tyRight = t.right(5);
            d->withLeft = t.left(6); d->withRight = t.right(6);
            d->tvs = makePooled<const TypevarseqValue>(forceTypevarseq(t.child(7)));
            d->inLeft = t.left(8); d->inRight = t.right(8);
            d->otss = forceTypeseqset(t.child(9));
        }
        break;
    // Same tail as rule 65 but without an argument list, so each part from the separator on sits
    // one position earlier: the type variables at 6 instead of 7, the sequences at 8 instead of 9.
    case 66:
        d->kind = DecBuilder::Ocons;
        d->vid = vidAt(t, 2);
        d->vidLeft = t.left(2);
        d->sepLeft = t.left(3); d->sepRight = t.right(3);
        d->ty = forceTy(t.child(4));
        d->tyLeft = t.left(4); d->tyRight = t.right(4);
        d->withLeft = t.left(5); d->withRight = t.right(5);
        d->tvs = makePooled<const TypevarseqValue>(forceTypevarseq(t.child(6)));
        d->inLeft = t.left(7); d->inRight = t.right(7);
        d->otss = forceTypeseqset(t.child(8));
        break;
    // Here a type variable sequence precedes the type constructor, so the constructor is at
    // position 3, not at 2 as in rules 68, 72 and 74.
    case 67: case 71: case 75:
        d->kind = r == 67 ? DecBuilder::ConsTycon : r == 71 ? DecBuilder::ParamTycon : DecBuilder::TyfunSeq;
        d->tvs = makePooled<const TypevarseqValue>(forceTypevarseq(t.child(2)));
        d->tycon = tyconAt(t, 3);
        d->sepLeft = t.left(4); d->sepRight = t.right(4);
        d->ty = forceTy(t.child(5));
        d->tyLeft = t.left(5);
        break;
    case 68: case 72:
        d->kind = r == 68 ? DecBuilder::ConsEqtycon : DecBuilder::ParamEt;
        d->tycon = tyconAt(t, 2);
        // tyconAt reports the position of the innermost token it finds. The left edge is replaced
        // by the one this rule recorded for position 2.
        d->tycon.left = t.left(2);
        d->commaLeft = t.left(3); d->commaRight = t.right(3);
        d->vid = vidAt(t, 4);
        d->sepLeft = t.left(5); d->sepRight = t.right(5);
        d->ty = forceTy(t.child(6));
        d->tyLeft = t.left(6);
        break;
    // These are rules 68 and 72 with a type variable sequence in front, which moves every later
    // part up by one: the comma from 3 to 4, the name from 4 to 5, the type from 6 to 7.
    case 69: case 73:
        d->kind = r == 69 ? DecBuilder::ConsEqtyconSeq : DecBuilder::ParamEtSeq;
        d->tvs = makePooled<const TypevarseqValue>(forceTypevarseq(t.child(2)));
        d->tycon = tyconAt(t, 3);
        d->commaLeft = t.left(4); d->commaRight = t.right(4);
        d->vid = vidAt(t, 5);
        d->sepLeft = t.left(6); d->sepRight = t.right(6);
        d->ty = forceTy(t.child(7));
        d->tyLeft = t.left(7);
        break;
    case 74:
        d->kind = DecBuilder::Tyfun;
        d->tycon = tyconAt(t, 2);
        d->tycon.left = t.left(2);
        d->sepLeft = t.left(3); d->sepRight = t.right(3);
        d->ty = forceTy(t.child(4));
        d->tyLeft = t.left(4);
        break;
    case 76:
        d->kind = DecBuilder::Msgs;
        d->tatoms = forceTatoms(t.child(2));
        break;
    case 77:
        d->kind = DecBuilder::Typeof;
        d->lparenLeft = t.left(2); d->lparenRight = t.right(2);
        d->vid = vidAt(t, 3);
        d->vidLeft = t.left(3); d->vidRight = t.right(3);
        d->rparenLeft = t.left(4); d->rparenRight = t.right(4);
        break;
    case 78: case 79:
        d->kind = r == 78 ? DecBuilder::Infix : DecBuilder::Infixr;
        // As in forceBind, the precedence is read before the name, so an out-of-range number is
        // the first failure to surface.
        d->precedence = readPrecedence(t.child(2));
        d->vid = vidAt(t, 3);
        d->vidLeft = t.left(3);
        d->cells = t.cells;
        break;
    case 80:
        d->kind = DecBuilder::Import;
        d->vids = forceVids(t.child(2));
        break;
    }
    return d;
}

}  // namespace qx
