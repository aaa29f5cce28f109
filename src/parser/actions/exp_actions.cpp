// First-phase actions of expressions: forcing the deferred value of an
// `exp` (and of the item sequences, compositions and case matches inside
// it) into an expression builder. Nothing here takes a label, computes a
// region or touches a fixity scope; children are forced once each, in
// source order. Right-recursive lists and right-nested operator chains are
// walked by loops.
#include <string_view>

#include "base/depth_guard.h"
#include "base/failures.h"
#include "grammar/exp_values.h"
#include "parser/actions/force.h"

namespace qx {

namespace {

template <class T>
ExpB make(ExpBuilder::Kind k, T&& v) {
    // The kind and the payload type are chosen separately by the caller and are not compared here,
    // so each call has to pair them correctly. The finished builder is const.
    return makePooledErased<const ExpBuilder>(k, std::forward<T>(v));
}

// Differs from the helper of the same name in dec_force.h by taking the rule number, not the
// thunk.
[[noreturn]] void wrongRule(const char* what, int rule) {
    throw Impossible(std::string("not a rule of ") + what + ": " + std::to_string(rule));
}

// Words of the item rules, by rule: 150-162 end a sequence, 165-179 go on.
constexpr std::string_view kWords[] = {"msg", "base", "send", "broadcast", "internal",
                                       "output", "input", "=", "*", "+",
                                       ".", "@", "++", "?", "??"};

Region regionAt(const RuleThunk& t, int pos) { return {t.left(pos), t.right(pos)}; }

}  // namespace

// ---- Item sequences ------------------------------------------------------

namespace {

// Appends the items of an `expitems` sequence to `items`, in source order.
void appendExpItems(const RuleThunk& t, ExpItems& items) {
    // Walks the sequence by pointer, one item per step, with the remaining items at position 2 of
    // each continuing rule.
    const RuleThunk* cur = &t;
    for (;;) {
        const int r = cur->rule;
        if (r == 149 || r == 164) {
            const TokenText& text = tokenTextAt(*cur, 1);
            items.emplace_back(SharedText::ofToken(text), regionAt(*cur, 1));
        } else if (r >= 150 && r <= 162) {
            items.emplace_back(SharedText::fixed(kWords[r - 150]), regionAt(*cur, 1));
        } else if (r >= 165 && r <= 179) {
            items.emplace_back(SharedText::fixed(kWords[r - 165]), regionAt(*cur, 1));
        } else if (r == 163 || r == 180) {
            // Filled in place. Nested expressions collect their items in other lists, so the
            // reference stays valid while forceAtexp runs.
            ExpItem& it = items.emplace_back();
            it.kind = ExpItem::Atexp;
            it.atexp = forceAtexp(cur->child(1));
            it.region = regionAt(*cur, 1);
        } else {
            wrongRule("expitems", r);
        }
        // Rules up to 163 are the ones that end a sequence; from 164 on, more items follow.
        if (r <= 163) break;
        cur = &cur->child(2);
    }
}

}  // namespace

ExpItems forceExpItems(const RuleThunk& t) {
    ExpItems items;
    appendExpItems(t, items);
    return items;
}

// ---- Class compositions --------------------------------------------------

CompHead forceCompHead(const RuleThunk& t) {
    // Only one of atexp and ident is filled, as told by kind.
    CompHead h;
    switch (t.rule) {
        case 122:
            h.kind = CompHead::Atexp;
            h.atexp = forceAtexp(t.child(1));
            return h;
        case 123:
            h.kind = CompHead::Ident;
            h.ident = forceIdent(t.child(1));
            return h;
        default:
            wrongRule("comphead", t.rule);
    }
}

CompArgsValue forceCompArgs(const RuleThunk& t) {
    CompArgsValue a;
    const RuleThunk* cur = &t;
    // Each rule 128 contributes a head with the separator after it. What remains afterwards is the
    // end of the list: nothing, one last head, or one of the two prior forms. Two heads with one
    // separator between them give one entry in cons, end One and the second head in last.
    while (cur->rule == 128) {
        CompArg arg;
        arg.head = forceCompHead(cur->child(1));
        arg.headRight = cur->right(1);
        arg.semiLeft = cur->left(2);
        arg.semiRight = cur->right(2);
        a.cons.push_back(std::move(arg));
        cur = &cur->child(3);
    }
    // The empty end is tested before the switch because it may be a shared empty value that does
    // not carry rule 124.
    if (cur->isEmptyRule() || cur->rule == 124) {
        a.end = CompArgsValue::None;
        return a;
    }
    switch (cur->rule) {
        case 125:
            a.end = CompArgsValue::One;
            a.last = forceCompHead(cur->child(1));
            return a;
        case 126:
        case 127:
            a.priorLeft = cur->left(1);
            a.priorRight = cur->right(1);
            a.lparenLeft = cur->left(2);
            a.lparenRight = cur->right(2);
            a.selfLeft = cur->left(3);
            a.selfRight = cur->right(3);
            a.rparenLeft = cur->left(4);
            a.rparenRight = cur->right(4);
            // Rules 126 and 127 share their first four positions. Only rule 127 goes on with a
            // further token and an initial head at position 6, which is stored in last.
            if (cur->rule == 126) {
                a.end = CompArgsValue::Prior;
                return a;
            }
            a.end = CompArgsValue::PriorInit;
            a.classoptRight = cur->right(5);
            a.initLeft = cur->left(6);
            a.last = forceCompHead(cur->child(6));
            return a;
        default:
            wrongRule("compargs", cur->rule);
    }
}

static ExpB actExpComp(const RuleThunk& t) {
    ExpComp c;
    // The head is forced first, then the kind is checked, then the arguments are forced. A wrong
    // kind therefore throws before any argument is touched.
    c.head = forceCompHead(t.child(1));
    const RuleThunk& k = t.child(2);
    switch (k.rule) {
        case 129: c.kind = CompKind::Pipe; break;
        case 130: c.kind = CompKind::LiftPipe; break;
        case 131: c.kind = CompKind::AtPipe; break;
        default: wrongRule("compkind", k.rule);
    }
    c.kindLeft = k.left(1);
    c.kindRight = k.right(1);
    c.args = forceCompArgs(t.child(3));
    c.headEnd = t.right(1);
    c.closeLeft = t.left(4);
    c.closeRight = t.right(4);
    return make(ExpBuilder::Comp, std::move(c));
}

// ---- Case expressions -----------------------------------------------------

AtomsWildValue forceAtomsWild(const RuleThunk& t) {
    // Either atoms is filled or wild is set with its token's positions, never both.
    AtomsWildValue h;
    switch (t.rule) {
        case 20:
            h.atoms = forceAtoms(t.child(1));
            return h;
        case 21:
            h.wild = true;
            h.wildLeft = t.left(1);
            h.wildRight = t.right(1);
            return h;
        default:
            wrongRule("atomswild", t.rule);
    }
}

CasePatValue forceCasepat(const RuleThunk& t) {
    CasePatValue c;
    switch (t.rule) {
        case 184:
            // The kind decides which fields count: EmptyBag has no pattern, OneBag and Plain have
            // only a pattern, and Msg also has a header, which is forced before the pattern.
            c.kind = CasePatValue::EmptyBag;
            c.lbraceLeft = t.left(1);
            c.lbraceRight = t.right(1);
            c.rbraceLeft = t.left(2);
            c.rbraceRight = t.right(2);
            return c;
        case 185:
            c.kind = CasePatValue::OneBag;
            c.lbraceLeft = t.left(1);
            c.lbraceRight = t.right(1);
            c.pat = forcePat(t.child(2));
            c.patLeft = t.left(2);
            c.patRight = t.right(2);
            c.rbraceLeft = t.left(3);
            c.rbraceRight = t.right(3);
            return c;
        case 186:
            c.kind = CasePatValue::Msg;
            c.msgLeft = t.left(1);
            c.msgRight = t.right(1);
            c.lparenLeft = t.left(2);
            c.lparenRight = t.right(2);
            c.header = forceAtomsWild(t.child(3));
            c.commaLeft = t.left(4);
            c.commaRight = t.right(4);
            c.pat = forcePat(t.child(5));
            c.patLeft = t.left(5);
            c.rparenLeft = t.left(6);
            c.rparenRight = t.right(6);
            return c;
        case 187:
            c.kind = CasePatValue::Plain;
            c.pat = forcePat(t.child(1));
            return c;
        default:
            wrongRule("casepat", t.rule);
    }
}

// One match rule (rule 188): the pattern, then the body.
// Appended to the rules in place.
static void actMrule(const RuleThunk& m, MatchValue& rules) {
    if (m.rule != 188) wrongRule("mrule", m.rule);
    // The reference into rules is held while the pattern and body are forced. That works because a
    // nested case builds a MatchValue of its own and never appends to this one.
    MruleValue& r = rules.emplace_back();
    r.ofLeft = m.left(1);
    r.ofRight = m.right(1);
    r.pat = forceCasepat(m.child(2));
    r.patLeft = m.left(2);
    r.patRight = m.right(2);
    r.arrowLeft = m.left(3);
    r.arrowRight = m.right(3);
    r.body = forceExp(m.child(4));
    r.bodyLeft = m.left(4);
}

MatchValue forceMatch(const RuleThunk& t) {
    // Rule 191 only wraps the list of match rules, so the walk starts at its child.
    const RuleThunk* cur = t.rule == 191 ? &t.child(1) : &t;
    MatchValue rules;
    // A list of n rules is n - 1 links of rule 190 ended by one rule 189, hence the start at 1.
    // Three match rules give 190, 190, 189 and a count of 3. Reserving that much avoids moving
    // finished rules while the list grows.
    size_t count = 1;
    for (const RuleThunk* r = cur; r->rule == 190; r = &r->child(2)) ++count;
    rules.reserve(count);
    while (cur->rule == 190) {
        actMrule(cur->child(1), rules);
        cur = &cur->child(2);
    }
    if (cur->rule != 189) wrongRule("mrules", cur->rule);
    actMrule(cur->child(1), rules);
    return rules;
}

// ---- Expressions ---------------------------------------------------------

namespace {

// One link of a right-nested chain of `&`, `or`, `>>=` and `>>` forms,
// whose last expression is the next link.
struct ChainLink {
    ExpBuilder::Kind kind;
    ExpB first;
    PatB pat;  // `>>` only
    // Slots 0 to 3 hold the end of the first operand, both edges of the operator and the start of
    // what follows it. For Binding, slot 3 starts the pattern, 4 ends it, 5 and 6 are the edges of
    // the token after it, and 7 starts the rest.
    Position p[8];
};

bool isChainRule(int r) { return r == 193 || r == 197 || r == 198; }

// Forces a chain link by link (the left parts in source order, then the
// final right operand) and nests the builders back from its end, so that a
// long chain costs no stack.
ExpB forceChain(const RuleThunk& t) {
    // Holds the links in source order until the final operand is known, because a builder can only
    // be made once its right side exists.
    SmallList<ChainLink, 2> links;
    const RuleThunk* cur = &t;
    while (isChainRule(cur->rule)) {
        // Value-initialised, so pat and the slots above 3 have defined contents in the forms that
        // do not set them.
        ChainLink l{};
        const RuleThunk* op = cur;
        if (cur->rule == 193) {
            // Rule 193 wraps the actual operator rule, so operands and positions are read from the
            // child. For rules 197 and 198 op remains the link itself.
            op = &cur->child(1);
            if (op->rule == 182)
                l.kind = ExpBuilder::And;
            else if (op->rule == 183)
                l.kind = ExpBuilder::Or;
            else
                wrongRule("andorexp", op->rule);
        } else {
            l.kind = cur->rule == 197 ? ExpBuilder::Binding : ExpBuilder::Mbind;
        }
        // Left operands go through forceExp and can recurse; only nesting on the right is
        // flattened by this loop.
        l.first = forceExp(op->child(1));
        l.p[0] = op->right(1);
        l.p[1] = op->left(2);
        l.p[2] = op->right(2);
        if (l.kind == ExpBuilder::Binding) {
            l.pat = forcePat(op->child(3));
            l.p[3] = op->left(3);
            l.p[4] = op->right(3);
            l.p[5] = op->left(4);
            l.p[6] = op->right(4);
            l.p[7] = op->left(5);
            cur = &op->child(5);
        } else {
            l.p[3] = op->left(3);
            cur = &op->child(3);
        }
        links.push_back(std::move(l));
    }
    // The loop stopped because this is not a chain rule, so the call does not come straight back
    // into forceChain.
    ExpB acc = forceExp(*cur);
    // Runs from the last link to the first. For a & b & c the links hold a and b and acc starts as
    // c; step one makes b & c, step two a & (b & c). Testing i before the decrement keeps the
    // unsigned index from wrapping, also when there are no links.
    for (size_t i = links.size(); i-- > 0;) {
        ChainLink& l = links[i];
        if (l.kind == ExpBuilder::Binding) {
            acc = make(ExpBuilder::Binding,
                       ExpBinding{std::move(l.first), std::move(l.pat), std::move(acc), l.p[0],
                                  l.p[1], l.p[2], l.p[3], l.p[4], l.p[5], l.p[6], l.p[7]});
        } else {
            acc = make(l.kind, ExpBinary{std::move(l.first), std::move(acc), l.p[0], l.p[1],
                                         l.p[2], l.p[3]});
        }
    }
    return acc;
}

ExpB actExpInfix(const RuleThunk& t) {
    const RuleThunk& inf = t.child(1);  // rule 181
    if (inf.rule != 181) wrongRule("infexp", inf.rule);
    // The items go straight into the value, which is made first.
    auto b = makePooledErased<ExpBuilder>(ExpBuilder::Infix, std::in_place_type<ExpInfix>);
    // Unlike the result of make, this builder is still mutable here, which allows the items to be
    // appended after it was created.
    ExpInfix& e = std::get<ExpInfix>(b->v);
    e.left = inf.left(1);
    e.right = inf.right(1);
    appendExpItems(inf.child(1), e.items);
    return b;
}

ExpB actExpTyped(const RuleThunk& t) {
    // Children are forced into named locals first and only then moved into the payload, which
    // fixes the order of their effects. The other actions below follow the same pattern.
    ExpB e = forceExp(t.child(1));
    TyB ty = forceTy(t.child(3));
    return make(ExpBuilder::Typed,
                ExpTyped{std::move(e), std::move(ty), t.right(1), t.left(2), t.right(2), t.left(3)});
}

ExpB actExpLambda(const RuleThunk& t) {
    PatB arg = forcePat(t.child(2));
    ExpB body = forceExp(t.child(4));
    return make(ExpBuilder::Lambda,
                ExpLambda{std::move(arg), std::move(body), t.left(1), t.right(1), t.left(2),
                          t.right(2), t.left(3), t.right(3), t.left(4)});
}

ExpB actExpIte(const RuleThunk& t) {
    // Condition, first branch and second branch stand at the even positions, the three keywords at
    // 1, 3 and 5.
    ExpB c = forceExp(t.child(2));
    ExpB a = forceExp(t.child(4));
    ExpB b = forceExp(t.child(6));
    return make(ExpBuilder::Ite,
                ExpIte{std::move(c), std::move(a), std::move(b), t.left(1), t.right(1), t.left(2),
                       t.right(2), t.left(3), t.right(3), t.left(4), t.right(4), t.left(5),
                       t.right(5), t.left(6)});
}

// let (rule 199) and letrec (rule 201).
ExpB actExpLet(const RuleThunk& t, ExpBuilder::Kind k) {
    // The binding comes before the body. The caller supplies the kind, as both rules have the same
    // layout.
    BindB b = forceBind(t.child(2));
    ExpB body = forceExp(t.child(4));
    return make(k, ExpLet{std::move(b), std::move(body), t.left(1), t.right(1), t.left(3),
                          t.right(3), t.left(4)});
}

ExpB actExpWhere(const RuleThunk& t) {
    // The atomic expression stands before its binding in the source and is forced first, the
    // opposite order to let.
    AtexpB a = forceAtexp(t.child(1));
    BindB b = forceBind(t.child(3));
    return make(ExpBuilder::Where,
                ExpWhere{std::move(a), std::move(b), t.right(1), t.left(2), t.right(2)});
}

ExpB actExpCase(const RuleThunk& t) {
    ExpCase c;
    c.caseLeft = t.left(1);
    c.caseRight = t.right(1);
    // The scrutinee is forced before the match rules, and forceMatch then takes them one by one in
    // source order.
    c.scrut = forceExp(t.child(2));
    c.scrutLeft = t.left(2);
    c.match = forceMatch(t.child(3));
    return make(ExpBuilder::Case, std::move(c));
}

ExpB actExpQuot(const RuleThunk& t) {
    AtexpB a = forceAtexp(t.child(1));
    return make(ExpBuilder::Quot, ExpQuot{std::move(a), t.right(1), t.left(2), t.right(2)});
}

}  // namespace

ExpB forceExp(const RuleThunk& t) {
    // Almost every action below can come back here through a nested expression, so the stack is
    // checked once at this common entry.
    ensureStackRoom();
    switch (t.rule) {
        case 192: return actExpInfix(t);
        case 193:
        case 197:
        // All three chain rules go to the same loop, which handles the links that follow whichever
        // of the three they are, so mixed chains are flattened too.
        case 198: return forceChain(t);
        case 194: return actExpTyped(t);
        case 195: return actExpLambda(t);
        case 196: return actExpIte(t);
        case 199: return actExpLet(t, ExpBuilder::Let);
        case 200: return actExpWhere(t);
        case 201: return actExpLet(t, ExpBuilder::Letr);
        case 202: return actExpComp(t);
        case 203: return actExpCase(t);
        case 204: return actExpQuot(t);
        default: wrongRule("exp", t.rule);
    }
}

}  // namespace qx
