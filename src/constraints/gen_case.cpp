// Case expressions: the typing constraints of the branches and the check of
// the branches as a whole (mixtures, redundancy, wildcards, exhaustiveness),
// whose findings become error entries of the environment.
#include <optional>
#include <variant>

#include "constraints/gen.h"
#include "base/depth_guard.h"
#include "base/failures.h"

namespace qx {

using namespace gb;

// ---- binding patterns ----

EnvP onlyVariables(const Term& t) {
    // The recursion goes as deep as the pattern is nested, so room on the stack is checked at each
    // level before anything else is done.
    ensureStackRoom();
    const int32_t l = t.label;
    // Each rejected shape returns at once. An application or a list therefore yields one error
    // under its own label, and whatever is wrong inside it is not reported as well.
    if (t.kind == PAT_APP) return dep(errSyntax("applications are not allowed in patterns in bindings"), l);
    if (t.kind == PAT_CONS || t.kind == ATPAT_LIST)
        return dep(errSyntax("lists are not allowed in patterns in bindings"), l);
    // A leaf is judged by its class and kind. Constants and built-in constructor names are errors,
    // while any other leaf, such as a new identifier, contributes the null environment.
    if (t.children.empty()) {
        if (t.cls == Cls::SCON) return dep(errSyntax("constants are not allowed in patterns in bindings"), l);
        if (t.kind == ID_VID && isBuiltinConstructor(t.value))
            return dep(errSyntax(t.value + " is not allowed in patterns in bindings"), l);
        return nul();
    }
    // An inner node is never an error by itself. It passes on the findings of its children in
    // source order, so a pattern with two bad parts gives two errors, each under the label of the
    // part it concerns.
    std::vector<EnvP> rs;
    rs.reserve(t.children.size());
    for (const auto& c : t.children) rs.push_back(onlyVariables(*c));
    return list2env(rs);
}

namespace {

// ---- classification of the branches ----

struct CaseWild {};
// A branch whose coverage is not tracked, such as a plain identifier or an application of
// something other than inl and inr. Once merged in, it drops the inl/inr or nil/cons flags
// gathered so far, so neither redundancy nor missing constructors are reported from them.
struct CaseOther {};
// The flags say which of the two injections the branches so far have covered. A single branch sets
// exactly one of them, and merge joins them.
struct CaseInj {
    bool inl, inr;
};
// Works like CaseInj, for the empty list and for a cons whose head and tail are both identifiers.
struct CaseList {
    bool nil, cons;
};
// wild tells whether a _ branch was met. It is a flag here, not a change to CaseWild, because the
// verdict must still know that this is a msg case in order to demand that branch.
struct CaseMsg {
    bool wild;
};
// Built from one bag branch with either empty or one set, and only ever extended by merge, so at
// least one of these two is set in every value. The verdict relies on that.
struct CaseBag {
    bool empty, one, wild;
};
// The final state of a running classification: gen_case stops merging once it is reached, so the
// first problem found is the one reported.
struct CaseErr {
    std::string message;
};
using CaseKind = std::variant<CaseWild, CaseOther, CaseInj, CaseList, CaseMsg, CaseBag, CaseErr>;

// The labels are those of the nodes that the classification was read from. They end up as the
// dependencies of an error about the whole case.
struct Classified {
    LabelSet labels;
    CaseKind kind;
};

void add(LabelSet& s, std::initializer_list<int32_t> ls) {
    for (int32_t x : ls) s.insert(x);
}

// Also the guard for reading children[0]: callers index the child only after this test has passed.
bool oneChild(const Term& t, TermKind k) { return t.kind == k && t.children.size() == 1; }

// The pattern rule: the kind of an ordinary branch pattern.
CaseKind patternKind(const Term* p, LabelSet& s) {
    // Parentheses do not change the kind, but their labels are kept, since the classification was
    // reached through them.
    while (oneChild(*p, ATPAT_PAREN)) {
        s.insert(p->label);
        p = p->children[0].get();
    }
    const int32_t lp = p->label;
    if (oneChild(*p, PAT_ATPAT)) {
        const Term& q = *p->children[0];
        add(s, {lp, q.label});
        // A childless list pattern is the nil branch. A list pattern with elements gets past this
        // block and ends as CaseOther, because it covers only some of the non-empty lists.
        if (q.children.empty()) {
            if (q.kind == ATPAT_LIST) return CaseList{true, false};
            if (q.kind == ATPAT_WILD || q.kind == ATPAT_LWILD) return CaseWild{};
            return CaseOther{};
        }
        // The identifier nil counts the same as the empty list pattern, so having both in one case
        // is redundant. Any other identifier is CaseOther and not CaseWild, so it may be followed
        // by further branches.
        if (oneChild(q, ATPAT_ID)) {
            const Term& i = *q.children[0];
            s.insert(i.label);
            if (i.value == "nil") return CaseList{true, false};
        }
        return CaseOther{};
    }
    // Only the head decides. The argument pattern is not inspected, and its label is not added to
    // s.
    if (p->kind == PAT_APP && p->children.size() == 2) {
        const Term& f = *p->children[0];
        add(s, {lp, f.label});
        if (f.value == "inl") return CaseInj{true, false};
        if (f.value == "inr") return CaseInj{false, true};
        return CaseOther{};
    }
    if (p->kind == PAT_CONS && p->children.size() == 2) {
        const Term& c1 = *p->children[0];
        const Term& c2 = *p->children[1];
        add(s, {lp, c1.label, c2.label});
        // Only a cons of two identifiers counts as covering the non-empty lists. With a nested
        // cons as its tail the branch is CaseOther. The labels are added step by step, so each
        // early return keeps those of the nodes examined up to that point.
        if (!oneChild(c1, PAT_ATPAT) || !oneChild(c2, PAT_ATPAT)) return CaseOther{};
        const Term& a1 = *c1.children[0];
        const Term& a2 = *c2.children[0];
        add(s, {a1.label, a2.label});
        if (!oneChild(a1, ATPAT_ID) || !oneChild(a2, ATPAT_ID)) return CaseOther{};
        add(s, {a1.children[0]->label, a2.children[0]->label});
        return CaseList{false, true};
    }
    s.insert(lp);
    return CaseOther{};
}

Classified whatKindMrule(const Term& r) {
    // The shape is checked before the children are indexed. impossible throws, so nothing below
    // runs on a malformed rule.
    if (r.kind != MRULE_M || r.children.size() != 2) impossible("");
    const Term& c = *r.children[0];
    if (c.cls != Cls::CASEPAT) impossible("");
    LabelSet s = LabelSet::fromLabels({r.label, c.label});
    switch (c.kind) {
        case CASEPAT_MSG: return {s, CaseMsg{false}};
        case CASEPAT_ONEBAG: return {s, CaseBag{false, true, false}};
        case CASEPAT_EMBAG: return {s, CaseBag{true, false, false}};
        case CASEPAT_PAT: {
            if (c.children.size() != 1) impossible("");
            // Computed in a statement of its own because patternKind adds labels to s. Inside the
            // braces of the return, s would be copied first and those labels lost.
            CaseKind k = patternKind(c.children[0].get(), s);
            return {s, k};
        }
        default: impossible("");
    }
}

CaseKind err(const char* m) { return CaseErr{m}; }

// The running classification k met by a branch classified kr.
CaseKind merge(const CaseKind& k, const CaseKind& kr) {
    // The order of the arguments matters, as k sums up the earlier branches and kr is the next
    // one. For example, inl then inr goes from {true, false} to {true, true}, and a following _
    // then gives "redundant case". whatKindMrule never yields CaseErr, so the arms for it are
    // there to make the visit complete.
    return std::visit(
        Overloaded{
            [&](const CaseWild&) -> CaseKind { return err("a wild branch can only be the last branch"); },
            [&](const CaseOther&) -> CaseKind {
                // After an untracked branch, injection and list branches are absorbed and even a
                // mixture of them passes. Only msg and bag branches still clash, and a _ turns the
                // whole into CaseWild.
                return std::visit(
                    Overloaded{[](const CaseWild&) -> CaseKind { return CaseWild{}; },
                               [](const CaseMsg&) -> CaseKind { return err("a msg case can only have msg branches"); },
                               [](const CaseBag&) -> CaseKind { return err("a bag case can only have bag branches"); },
                               [](const CaseErr& e) -> CaseKind { return e; },
                               [](const auto&) -> CaseKind { return CaseOther{}; }},
                    kr);
            },
            [&](const CaseInj& a) -> CaseKind {
                return std::visit(
                    Overloaded{[&](const CaseWild&) -> CaseKind {
                                   // A _ stands for the missing injection, so inl followed by _ is
                                   // complete and becomes CaseWild. After both injections there is
                                   // nothing left for it to match.
                                   return a.inl && a.inr ? err("redundant case") : CaseKind{CaseWild{}};
                               },
                               [](const CaseOther&) -> CaseKind { return CaseOther{}; },
                               [&](const CaseInj& b) -> CaseKind {
                                   // Both flags are compared, because a may already have both set:
                                   // after inl and inr, either one again is redundant.
                                   if ((a.inl && b.inl) || (a.inr && b.inr)) return err("redundant case");
                                   return CaseInj{a.inl || b.inl, a.inr || b.inr};
                               },
                               [](const CaseList&) -> CaseKind { return err("list and injection cases cannot be mixed"); },
                               [](const CaseMsg&) -> CaseKind { return err("pat and msg cases cannot be mixed"); },
                               [](const CaseBag&) -> CaseKind { return err("pat and bag cases cannot be mixed"); },
                               [](const CaseErr& e) -> CaseKind { return e; }},
                    kr);
            },
            [&](const CaseList& a) -> CaseKind {
                return std::visit(
                    Overloaded{[&](const CaseWild&) -> CaseKind {
                                   // The same reasoning as for injections: _ may replace a missing
                                   // nil or cons branch, but not follow both.
                                   return a.nil && a.cons ? err("redundant case") : CaseKind{CaseWild{}};
                               },
                               [](const CaseOther&) -> CaseKind { return CaseOther{}; },
                               [](const CaseInj&) -> CaseKind { return err("list and injection cases cannot be mixed"); },
                               [&](const CaseList& b) -> CaseKind {
                                   if ((a.nil && b.nil) || (a.cons && b.cons)) return err("redundant case");
                                   return CaseList{a.nil || b.nil, a.cons || b.cons};
                               },
                               [](const CaseMsg&) -> CaseKind { return err("pat and msg cases cannot be mixed"); },
                               [](const CaseBag&) -> CaseKind { return err("pat and bag cases cannot be mixed"); },
                               [](const CaseErr& e) -> CaseKind { return e; }},
                    kr);
            },
            [&](const CaseMsg& a) -> CaseKind {
                // Any number of msg branches may occur, and each leaves the wild flag as it was. A
                // _ sets the flag, and a second _ is an error.
                return std::visit(
                    Overloaded{[&](const CaseWild&) -> CaseKind {
                                   return a.wild ? err("a msg case cannot have two _ branches") : CaseKind{CaseMsg{true}};
                               },
                               [](const CaseOther&) -> CaseKind { return err("a msg case can only have MSG branches"); },
                               [](const CaseInj&) -> CaseKind { return err("msg and pat cases cannot be mixed"); },
                               [](const CaseList&) -> CaseKind { return err("msg and pat cases cannot be mixed"); },
                               [&](const CaseMsg&) -> CaseKind { return a; },
                               [](const CaseBag&) -> CaseKind { return err("msg and bag cases cannot be mixed"); },
                               [](const CaseErr& e) -> CaseKind { return e; }},
                    kr);
            },
            [&](const CaseBag& a) -> CaseKind {
                // A _ does not complete a bag case by itself, so the kind stays CaseBag with the
                // flag set, and the verdict looks at all three flags together.
                return std::visit(
                    Overloaded{
                        [&](const CaseWild&) -> CaseKind {
                            return a.wild ? err("a bag case cannot have two _ branches")
                                          : CaseKind{CaseBag{a.empty, a.one, true}};
                        },
                        [](const CaseOther&) -> CaseKind {
                            return err("a bag case can only have {}, {id} (for some identifier id), and _ branches");
                        },
                        [](const CaseInj&) -> CaseKind { return err("bag and injection cases cannot be mixed"); },
                        [](const CaseList&) -> CaseKind { return err("bag and pat cases cannot be mixed"); },
                        [](const CaseMsg&) -> CaseKind { return err("bag and msg cases cannot be mixed"); },
                        [&](const CaseBag& b) -> CaseKind {
                            if ((a.empty && b.empty) || (a.one && b.one)) return err("redundant branches");
                            return CaseBag{a.empty || b.empty, a.one || b.one, a.wild || b.wild};
                        },
                        [](const CaseErr& e) -> CaseKind { return e; }},
                    kr);
            },
            [](const CaseErr& e) -> CaseKind { return e; },
        },
        k);
}

// The verdict on the whole case: an error entry or nothing.
EnvP verdict(const Term& m, const std::optional<Classified>& acc, const LabelSet& caseLabels, int32_t ls,
             int32_t t0) {
    // There is no classification only when the match has no branches. The error then rests on the
    // labels of the case and its match alone.
    if (!acc) return depAll(errSyntax("empty case expression"), caseLabels);
    const LabelSet s = unionOf(acc->labels, caseLabels);
    auto fail = [&](const std::string& msg) { return depAll(errSyntax(msg), s); };
    // A complete case gives the null environment. CaseWild with a single branch is an error, as a
    // lone _ distinguishes nothing. CaseOther gives neither: it records the label and the type
    // variable of the examined expression in a lab entry.
    return std::visit(
        Overloaded{
            [&](const CaseErr& e) { return fail(e.message); },
            [&](const CaseWild&) { return m.children.size() == 1 ? fail("useless case expression") : nul(); },
            [&](const CaseOther&) { return dep(lab(ls, t0), ls); },
            [&](const CaseInj& k) { return k.inl && k.inr ? nul() : fail("non-exhaustive matching"); },
            [&](const CaseList& k) { return k.nil && k.cons ? nul() : fail("non-exhaustive matching"); },
            [&](const CaseMsg& k) { return k.wild ? nul() : fail("missing _ branch in msg case"); },
            [&](const CaseBag& k) {
                // The tests run in this order so that the missing {id} branch is reported first:
                // {} with _ fails here although it has a _ branch. {id} with _ is complete without
                // {}.
                if (k.empty && !k.one) return fail("missing {id} (for some identifier id) branch in bag case");
                if (k.one && !k.wild) return fail("missing _ branch in bag case");
                if (k.one && k.wild) return nul();
                // Would need both empty and one to be false, which no CaseBag built in this code
                // has.
                impossible("");
            },
        },
        acc->kind);
}

// var stands for the type of the value that the case examines, which can differ from the type of
// the pattern inside: for a one-element bag it is the bag type, not the element type.
struct CasePatEnv {
    EnvP env;
    int32_t var;
};

// The pattern of an ordinary or a one-element bag branch, in which nil, true
// and false are the constants. A message branch's body is a binding pattern
// and keeps reading them as variables (next to its error).
GenResult genBranchPattern(const Term& p, GenContext& ctx) {
    const bool outer = ctx.constantPatterns;
    ctx.constantPatterns = true;
    // A destructor does the reset so that it also happens when gen_pat throws. The earlier value
    // is put back rather than false, which keeps a nested use from clearing the flag for an
    // enclosing one.
    struct Restore {
        GenContext& ctx;
        bool outer;
        ~Restore() { ctx.constantPatterns = outer; }
    } restore{ctx, outer};
    return gen_pat(p, ctx);
}

CasePatEnv genCasePat(const Term& c, GenContext& ctx) {
    const int32_t lc = c.label;
    const size_t n = c.children.size();
    if (c.cls == Cls::CASEPAT) {
        if (c.kind == CASEPAT_PAT && n == 1) {
            GenResult p = genBranchPattern(*c.children[0], ctx);
            int32_t vc = ctx.freshTy();
            return {app(cst(V(vc), V(p.var), lc), p.env), vc};
        }
        // With p.var as the type of the element, vc becomes the bag type over it, so the branch
        // fits only an examined value that is a bag of such elements.
        if (c.kind == CASEPAT_ONEBAG && n == 1) {
            GenResult p = genBranchPattern(*c.children[0], ctx);
            int32_t vc = ctx.freshTy();
            return {app(p.env, cst(V(vc), tBag(V(p.var), lc), lc)), vc};
        }
        if (c.kind == CASEPAT_EMBAG && n == 0) {
            // The element type of the empty bag is a fresh variable that nothing else in this
            // branch constrains.
            int32_t a = ctx.freshTy();
            int32_t vc = ctx.freshTy();
            return {cst(V(vc), tBag(V(a), lc), lc), vc};
        }
        if (c.kind == CASEPAT_MSG && n == 2) {
            const Term& h = *c.children[0];
            const Term& p = *c.children[1];
            // The first child must be one of the three header forms. It is checked before its
            // value is used as the name to look up.
            if (h.kind != ATOMS_ATOMS && h.kind != ATOMS_LIST && h.kind != ATOMS_WILD)
                impossible("term is not an atom list");
            // a is the type belonging to the header, and the body pattern's type is set equal to
            // it below. For a wildcard header there is no lookup, so a is tied to the body alone.
            int32_t a = ctx.freshTy();
            EnvP acc = h.kind == ATOMS_WILD ? nul() : dep(accAtm(h.value, a), h.label);
            GenResult pr = gen_pat(p, ctx);
            int32_t vc = ctx.freshTy();
            // The message body must bind variables only. The errors found here are placed ahead of
            // the constraints, which are generated all the same.
            EnvP o = onlyVariables(p);
            return {list2env({o, cst(V(a), V(pr.var), lc), cst(V(vc), tMsg(lc), lc), acc, pr.env,
                              dep(lab(lc, pr.var), lc)}),
                    vc};
        }
    }
    // Reached by any kind or number of children not handled above. It throws, so no result is
    // needed here.
    printAndFail(ctx, c, "term is not an case pattern");
}

// u is the type of the branch's pattern side and u2 that of its body. gen_case ties these two to
// the types shared by all the branches.
struct Branch {
    int32_t u, u2;
    EnvP env;
};

}  // namespace

GenResult gen_case(const Term& x, GenContext& ctx) {
    ensureStackRoom();
    const int32_t l = x.label;
    // The caller has to pass a node with two children, the examined expression and the match, as
    // they are read without a check.
    const Term& s = *x.children[0];
    const Term& m = *x.children[1];
    GenResult e0 = gen_exp(s, ctx);
    // v is the type of the whole case expression, shared by all branch bodies. v2 is the type
    // shared by all branch patterns and is set equal to the type of the examined expression at the
    // end.
    int32_t v = ctx.freshTy();
    int32_t v2 = ctx.freshTy();
    if (m.kind != MATCH_M) impossible("term is not matching term");

    // A first pass over the branches only classifies them. The first one starts the running kind
    // and each later one is merged into it, so branches are judged in source order.
    std::optional<Classified> acc;
    for (const auto& r : m.children) {
        if (!acc) {
            acc = whatKindMrule(*r);
        } else if (!std::holds_alternative<CaseErr>(acc->kind)) {
            // After an error no more labels are added, so it depends on the branches up to and
            // including the one that caused it. The remaining branches still get their typing
            // constraints in the second pass.
            Classified c = whatKindMrule(*r);
            acc->kind = merge(acc->kind, c.kind);
            acc->labels.unite(c.labels);
        }
    }
    EnvP p = verdict(m, acc, LabelSet::fromLabels({l, m.label}), s.label, e0.var);

    std::vector<Branch> branches;
    branches.reserve(m.children.size());
    for (const auto& rp : m.children) {
        const Term& r = *rp;
        if (r.kind != MRULE_M || r.children.size() != 2) printAndFail(ctx, r, "term is not an match rule");
        const int32_t lr = r.label;
        CasePatEnv c = genCasePat(*r.children[0], ctx);
        GenResult e = gen_exp(*r.children[1], ctx);
        int32_t u = ctx.freshTy();
        int32_t u2 = ctx.freshTy();
        int32_t ev = ctx.freshEnv();
        EnvP rr = app(cst(V(u), V(c.var), lr), c.env);
        // The pattern's environment is bound to ev and then used under the rule's label, so its
        // bindings depend on that label. loc makes them local to the body, which keeps one
        // branch's variables out of the others.
        EnvP br = loc(app(csEnv(ev, rr), dep(var(ev), lr)), app(cst(V(u2), V(e.var), lr), e.env));
        branches.push_back({u, u2, br});
    }
    // The last branch innermost.
    EnvP a = nul();
    // Counting down with i-- > 0 stops at zero without wrapping the unsigned index, and does
    // nothing for an empty match. Three branches are added in the order 2, 1, 0, which leaves
    // branch 0 outermost.
    for (size_t i = branches.size(); i-- > 0;) {
        const Branch& b = branches[i];
        // These equalities carry the label of the case, while those inside the branch carry the
        // rule's label, so a clash between branches involves both.
        a = list2env({a, cst(V(v), V(b.u2), l), cst(V(v2), V(b.u), l), b.env});
    }
    return {list2env({e0.env, a, cst(V(e0.var), V(v2), l), p}), v};
}

}  // namespace qx
