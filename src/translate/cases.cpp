// Case analysis over messages, lists and bags.
#include <ostream>

#include "base/failures.h"
#include "simplify/fresh_names.h"
#include "slicer/print/export.h"
#include "syntax/queries.h"
#include "translate/fresh.h"
#include "translate/handlers.h"
#include "translate/translate.h"
#include "translate/types.h"

namespace qx::tr {

using zarvo::mk_zarvo_apply_term;
using zarvo::mk_zarvo_lambda_term;
using zarvo::mk_zarvo_variable_term;
using zarvo::zarvo_term;

namespace {

// Strips nested nodes of the given kinds while each has exactly one child. A node of a listed kind
// with another number of children is returned as it is, so callers still have to check the kind of
// the result. The reference points into the tree of n.
const Term& unwrapped(const Term& n, std::initializer_list<uint8_t> kinds) {
    const Term* p = &n;
    for (;;) {
        bool through = false;
        for (uint8_t k : kinds) through = through || p->kind == k;
        if (!through || p->children.size() != 1) return *p;
        p = p->children.front().get();
    }
}

bool isWildcard(const Term& n) {
    const Term& p = unwrapped(n, {PAT_ATPAT, ATPAT_PAREN});
    return (p.kind == ATPAT_WILD || p.kind == ATPAT_LWILD) && p.children.empty();
}

// Returns null unless p is an ATPAT_ID over one childless ID_VID, so the callers can use it as a
// test and a lookup in one.
const Term* idUnder(const Term& p) {
    if (p.kind != ATPAT_ID || p.children.size() != 1) return nullptr;
    const Term& id = *p.children.front();
    return id.kind == ID_VID && id.children.empty() ? &id : nullptr;
}

// Both spellings count: an empty list pattern and the identifier nil, each also inside
// parentheses.
bool isNilPattern(const Term& n) {
    const Term& p = unwrapped(n, {PAT_ATPAT, ATPAT_PAREN});
    if (p.kind == ATPAT_LIST && p.children.empty()) return true;
    const Term* id = idUnder(p);
    return id && id->value == "nil";
}

// nil, true, false and ! have the same tree shape as a variable and are told apart by their text
// alone. The pointer refers into the tree and lives as long as the term does.
const CompactText* listVariable(const Term& n) {
    const Term* id = idUnder(unwrapped(n, {PAT_ATPAT, ATPAT_PAREN}));
    if (!id) return nullptr;
    const CompactText& v = id->value;
    if (v == "nil" || v == "true" || v == "false" || v == "!") return nullptr;
    return &v;
}

// Unlike listVariable this also looks through ATPAT_STRUC, and it throws instead of returning
// null, since its callers have already settled on the case form.
std::string boundIdentifier(const Term& n) {
    const Term& p = unwrapped(n, {PAT_ATPAT, ATPAT_STRUC, ATPAT_PAREN});
    if (p.kind != ATPAT_ID || p.children.size() != 1)
        throw Impossible("We have transformed the pat of a msg casepat into an id.");
    if (!isIdentLeaf(*p.children.front())) throw Impossible("term is not an identifier");
    return p.children.front()->value;
}

bool isRule(const Term& r) { return r.kind == MRULE_M && r.children.size() == 2; }
const Term& patOf(const Term& r) { return *r.children[0]; }

// A rule whose case pattern is a plain pattern that satisfies the test.
template <class Test>
bool plainRule(const Term& r, Test test) {
    const Term& c = patOf(r);
    // The test runs last, on the one child of a CASEPAT_PAT, so a test with side effects, such as
    // the one in consRule, sees only patterns that passed the other checks.
    return isRule(r) && c.kind == CASEPAT_PAT && c.children.size() == 1 && test(*c.children[0]);
}

bool isWildcardRule(const Term& r) { return plainRule(r, isWildcard); }

// A match qualifies when its last rule is a wildcard and each rule before it is a message pattern
// with two children. A lone wildcard rule qualifies too, because the loop then has nothing to
// check.
bool isMessageForm(const Term& m) {
    if (m.kind != MATCH_M || m.children.empty() || !isWildcardRule(*m.children.back())) return false;
    for (size_t i = 0; i + 1 < m.children.size(); ++i) {
        const Term& r = *m.children[i];
        if (!isRule(r) || patOf(r).kind != CASEPAT_MSG || patOf(r).children.size() != 2) return false;
    }
    return true;
}

// The scrutinee as a variable: its own name, or a fresh one that the result
// binds to it.
struct Scrutinee {
    std::string name;
    bool named;  // S is a variable
};
// A scrutinee that is already a variable is reused under its own name. Otherwise the fresh name is
// free in the result until closeScrutinee binds it, so the two calls belong together.
Scrutinee nameScrutinee(const zarvo_term& s, TranslationContext& ctx) {
    if (s.opname() == "variable") return {zarvo::dest_variable(s), true};
    return {newId(ctx.freshNames), false};
}
// Yields (\x. r)(s), which lets r mention x several times while s is written once.
zarvo_term closeScrutinee(const Scrutinee& x, zarvo_term r, const zarvo_term& s) {
    if (x.named) return r;
    return mk_zarvo_apply_term(mk_zarvo_lambda_term(std::move(r), x.name), s);
}

// The body of a rule with its binder in scope.
zarvo_term bodyBinding(const std::string& v, const TermP& e, TranslationContext& ctx) {
    ScopedName scope(ctx.boundNames, v);
    zarvo_term t = toZarvoTerm(e, ctx);
    scope.leave();
    return t;
}

// For one message rule the result is ifthenelse(band(name_eq(msg-header(x); h); msg-has-type(x;
// T)); \v. e; \_. d) applied to msg-body(x). Further rules nest in the last argument of
// ifthenelse.
zarvo_term messageCase(const zarvo_term& s, const Term& m, TranslationContext& ctx) {
    Scrutinee x = nameScrutinee(s, ctx);
    zarvo_term xv = mk_zarvo_variable_term(x.name);
    zarvo_term hdr = opTerm("msg-header", {xv});
    zarvo_term body = opTerm("msg-body", {xv});
    zarvo_term d = toZarvoTerm(m.children.back()->children[1], ctx);
    // The names to avoid are collected before d is moved into the lambda, and the binder is chosen
    // outside them so that it captures nothing in d.
    const zarvo::NameSet avoid = avoidAround(d);
    std::string u = freshId(ctx.freshNames, "_", [&](std::string_view n) { return avoid.count(std::string(n)) != 0; });
    zarvo_term f = mk_zarvo_lambda_term(std::move(d), u);
    // Running from the last message rule back to the first puts the first rule outermost, so it is
    // tested first. With three rules i takes the values 1 and 0, and index 2 is the wildcard
    // already held in f.
    for (size_t i = m.children.size() - 1; i-- > 0;) {
        const Term& rule = *m.children[i];
        const Term& cp = patOf(rule);
        const std::string& v = boundIdentifier(*cp.children[1]);
        const Term& a = *cp.children[0];
        if (a.kind != ATOMS_ATOMS || !a.children.empty())
            throw Impossible("We have transformed the atoms into the slanted quoted forms.");
        zarvo_term h = toZarvoListAtoms(splitAtoms(a.value), ctx.constants.nil);
        // The type comes from the solved environment under the label of this very pattern, so a
        // pattern node has to keep the label it had when the types were solved.
        std::optional<ItyP> ty = lookupLabelType(cp.label, ctx.solvedEnvironment);
        if (!ty) throw Impossible("we should have generated a type for each pattern message");
        zarvo_term tyTerm = toZarvoType(ctx, {}, {}, 3, stripIty(*ty));
        zarvo_term e = bodyBinding(v, rule.children[1], ctx);
        zarvo_term test = opTerm("band", {opTerm("name_eq", {hdr, std::move(h)}), opTerm("msg-has-type", {xv, std::move(tyTerm)})});
        // Both branches are functions of the message body. The single application after the loop
        // hands the body to whichever one is selected.
        f = opTerm("ifthenelse", {std::move(test), mk_zarvo_lambda_term(std::move(e), v), std::move(f)});
    }
    return closeScrutinee(x, mk_zarvo_apply_term(std::move(f), std::move(body)), s);
}

struct ConsRule {
    const CompactText* head;
    const CompactText* tail;
};
// The names are handed out through the capture, and the result of plainRule is not needed. Head
// and tail must both be plain variables, so a tail that is itself a PAT_CONS gives no rule.
std::optional<ConsRule> consRule(const Term& r) {
    std::optional<ConsRule> found;
    plainRule(r, [&](const Term& p) {
        if (p.kind != PAT_CONS || p.children.size() != 2) return false;
        const CompactText* h = listVariable(*p.children[0]);
        const CompactText* t = listVariable(*p.children[1]);
        if (h && t) found = ConsRule{h, t};
        return h && t;
    });
    return found;
}

// An empty result means that nothing was translated and no name was drawn, so the caller can go on
// to the bag form. The two rules may stand in either order: nilAt tries index 0 and then index 1
// as the nil rule.
std::optional<zarvo_term> listCase(const zarvo_term& s, const Term& m, TranslationContext& ctx) {
    if (m.children.size() != 2) return std::nullopt;
    for (size_t nilAt = 0; nilAt < 2; ++nilAt) {
        const Term& nilRule = *m.children[nilAt];
        const Term& other = *m.children[1 - nilAt];
        if (!plainRule(nilRule, isNilPattern)) continue;
        std::optional<ConsRule> c = consRule(other);
        if (!c) continue;
        // The nil branch is translated before head and tail enter scope, as neither is bound
        // there.
        zarvo_term n = toZarvoTerm(nilRule.children[1], ctx);
        ScopedName h(ctx.boundNames, *c->head);
        ScopedName t(ctx.boundNames, *c->tail);
        zarvo_term body = toZarvoTerm(other.children[1], ctx);
        h.leave();
        t.leave();
        // The bound subterm of list_ind takes a third name besides head and tail. It is drawn
        // fresh after the body was translated, and no rule of the match refers to it.
        std::string r = newId(ctx.freshNames);
        return zarvo::mk_zarvo_term("list_ind", {},
                                    {zarvo::plainBterm(s), zarvo::plainBterm(std::move(n)),
                                     zarvo::zarvo_bterm{std::move(body), {*c->head, *c->tail, r}}});
    }
    return std::nullopt;
}

bool isOneBag(const Term& r) { return isRule(r) && patOf(r).kind == CASEPAT_ONEBAG && patOf(r).children.size() == 1; }
bool isEmptyBag(const Term& r) { return isRule(r) && patOf(r).kind == CASEPAT_EMBAG && patOf(r).children.empty(); }

// Accepts a one-element rule followed by a wildcard, or a one-element and an empty rule in either
// order followed by a wildcard. Any other arrangement returns before a name is drawn or a rule
// body translated.
std::optional<zarvo_term> bagCase(const zarvo_term& s, const Term& m, TranslationContext& ctx) {
    const TermList& rs = m.children;
    const Term* one = nullptr;
    const Term* empty = nullptr;
    if (rs.size() == 2 && isOneBag(*rs[0]) && isWildcardRule(*rs[1])) {
        one = rs[0].get();
    } else if (rs.size() == 3 && isWildcardRule(*rs[2])) {
        if (isEmptyBag(*rs[0]) && isOneBag(*rs[1])) {
            empty = rs[0].get();
            one = rs[1].get();
        } else if (isOneBag(*rs[0]) && isEmptyBag(*rs[1])) {
            one = rs[0].get();
            empty = rs[1].get();
        } else {
            return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    Scrutinee x = nameScrutinee(s, ctx);
    zarvo_term xv = mk_zarvo_variable_term(x.name);
    const std::string& y = boundIdentifier(*patOf(*one).children[0]);
    zarvo_term o = bodyBinding(y, one->children[1], ctx);
    zarvo_term d = toZarvoTerm(rs.back()->children[1], ctx);
    // bag-only stands in the branch taken when bag-size is 1, so it is applied to a bag that has
    // exactly one element.
    zarvo_term q = opTerm("ifthenelse", {opTerm("eq_int", {opTerm("bag-size", {xv}), zarvo::mk_zarvo_integer_term(1)}),
                                         mk_zarvo_apply_term(mk_zarvo_lambda_term(std::move(o), y), opTerm("bag-only", {xv})),
                                         std::move(d)});
    // The empty test becomes the outermost one. Without an empty rule, an empty bag has size 0,
    // fails the comparison with 1 and falls to the wildcard body d.
    if (empty) {
        zarvo_term z = toZarvoTerm(empty->children[1], ctx);
        q = opTerm("ifthenelse", {opTerm("bag-null", {xv}), std::move(z), std::move(q)});
    }
    return closeScrutinee(x, std::move(q), s);
}

}  // namespace

// The scrutinee is translated once and shared by the attempts, which run in the order message,
// list, bag. A match that fits none of them is dumped and refused.
zarvo_term translateCase(const Term& n, TranslationContext& ctx) {
    zarvo_term s = toZarvoTerm(n.children[0], ctx);
    const Term& m = *n.children[1];
    if (isMessageForm(m)) return messageCase(s, m, ctx);
    if (m.kind == MATCH_M && (m.children.size() == 2 || m.children.size() == 3)) {
        // Checking every rule first guarantees the two children that the list and bag forms read
        // without a test of their own.
        bool rules = true;
        for (const TermP& r : m.children) rules = rules && isRule(*r);
        if (rules) {
            if (auto r = listCase(s, m, ctx)) return *r;
            if (auto r = bagCase(s, m, ctx)) return *r;
        }
    }
    // The match's tree text, then its specification text, for the user to
    // see which case form was met.
    ctx.out << toString_term(m) << "\n";
    std::string text = exportTerm(m, ctx.out);
    ctx.out << text;
    // The dump is flushed before the throw so that it precedes the failure. If the stream has
    // failed, OutputError is raised in place of Unimplemented.
    flushDump(ctx.out);
    throw Unimplemented("");
}

}  // namespace qx::tr
