// A compact structural rendering of generated environments, for readable
// expectations. Every field is shown:
//   type variable n            n          explicit variable      'a@l
//   ITYCON(ITYSEQSEQ(ts,l), ITYCONNAM(c,eq,l))   c^l(ts), "!" after c when eq is false,
//                              the sequence's label after ")" when it differs
//   ITYCON(ITYSEQVAR(q), ..)   c^l<q>     or-type                OR(seq,ov,l)
//   ENVAPP right spine         [a; b; c]  ENVDEP(e, l)           e@l
//   CSITY(a, b)                a=b        CSSEQ(a, b)            a==b
//   CSENV(n, e)                ENVn{e}    ENVVAR(n)              VARn
//   SUBITY(a, b)               a<b        ENVPOL(e, k)           POLk{e}
//   BINDVID(x, VMONO(v, {}))   x:v        VODEC                  x:OD(ov,t)
//   BINDTYV                    tv x:t E|I BINDTYC                tc x<params>=body
//   BINDATM                    atm x:v    accessors              ?x:v ?tc x<q>:v ?tv x:v ?atm x:v
//   ENVLOC(l, b)               LOC{l | b} ENVSET                 SET{a; b}
//   ENVFIL(e, l)               FILl{e}    ENVERR                 ERR(m) REBOUND(m) PARSE(m)
//   ENVNUL                     NUL        and OVL(x) TOF(x) LAB(l,v) OVE(ov,[names])
#pragma once
#include <string>

#include "constraints/env.h"

namespace qx::test {

// Types contain sequences and sequences contain types, so the renderers call each other and need a
// declaration ahead of the definitions.
inline std::string shape(const Ity& t);
inline std::string shape(const ItySeq& s);

// A wrapper's set as the nest it stands for: the largest label outermost.
inline std::string depShape(const LabelSet& labels, std::string inner) {
    // Each pass wraps the text so far: labels 3 and 7 around x give {{x}@3}@7. An empty set
    // returns the inner text unchanged.
    for (int32_t l : labels) inner = "{" + inner + "}@" + std::to_string(l);
    return inner;
}

inline std::string shape(const ItyCon& c) {
    return std::visit(Overloaded{[](const ItyConNam& n) {
                                     // The mark for a false eq comes before the label: name t with
                                     // label 4 gives t!^4, or t^4 when eq is true.
                                     return n.name + (n.eq ? "" : "!") + "^" + std::to_string(n.label);
                                 },
                                 [](const ItyConDep& d) { return depShape(d.labels, shape(*d.con)); }},
                      c.v);
}

inline std::string shape(const ItySeq& s) {
    return std::visit(Overloaded{[](const ItySeqSeq& q) {
                                     std::string r = "(";
                                     for (size_t i = 0; i < q.items.size(); ++i) r += (i ? "," : "") + shape(*q.items[i]);
                                     // The label must stay the last thing appended, because the
                                     // rendering of a type application cuts it off at the last
                                     // caret.
                                     return r + ")^" + std::to_string(q.label);
                                 },
                                 [](const ItySeqVar& v) { return "<" + std::to_string(v.var) + ">"; },
                                 [](const ItySeqDep& d) { return depShape(d.labels, shape(*d.seq)); }},
                      s.v);
}

inline std::string shape(const Ity& t) {
    return std::visit(
        Overloaded{
            [](const ItyVar& v) { return std::to_string(v.var) + (v.eq.isEq() ? "=eq" + std::to_string(v.eq.label) : ""); },
            [](const ItyEtv& e) { return e.name.str() + "@" + std::to_string(e.label); },
            [](const ItyConApp& c) {
                std::string con = shape(*c.con);
                // Looks only at the outermost form of the sequence. A sequence variable, or a
                // sequence wrapped in dependencies, falls through to the plain concatenation at
                // the end.
                if (const auto* q = std::get_if<ItySeqSeq>(&c.seq->v)) {
                    // Null when the constructor is wrapped in dependencies; there is then no name
                    // label to compare with, and the sequence keeps its own.
                    const auto* n = std::get_if<ItyConNam>(&c.con->v);
                    // Items carry carets of their own, so the cut is made at the last one:
                    // (int^7)^4 becomes (int^7), and under the name list^4 the whole reads
                    // list^4(int^7).
                    std::string args = shape(*c.seq);
                    // The sequence's label is shown only when it differs from the name's.
                    if (n && n->label == q->label) args = args.substr(0, args.rfind('^'));
                    // A constructor without arguments reads as its bare name when the labels
                    // agree: int^3. With sequence label 9 it reads int^3()^9.
                    if (q->items.empty() && n && n->label == q->label) return con;
                    return con + args;
                }
                return con + shape(*c.seq);
            },
            [](const ItyOr& o) {
                // The sequence brings its own label along, so items 1 and 2 under label 5, with
                // or-variable 8 and label 6, give OR((1,2)^5,8,6).
                return "OR(" + shape(*o.choice.seq) + "," + std::to_string(o.choice.orVar) + "," +
                       std::to_string(o.choice.label) + ")";
            },
            [](const ItyDep& d) { return depShape(d.labels, shape(*d.ity)); }},
        t.v);
}

inline std::string shape(const Env& e);

// Follows the right spine in a loop, so a long declaration list does not deepen the recursion;
// only the first parts recurse. Nesting on the left stays visible: a joined to (b joined to c)
// gives [a; b; c], while (a joined to b) joined to c gives [[a; b]; c].
inline std::string shapeList(const Env& e) {
    std::string r = "[";
    const Env* p = &e;
    while (const auto* a = std::get_if<EnvApp>(&p->v)) {
        r += shape(*a->first) + "; ";
        p = a->second.get();
    }
    return r + shape(*p) + "]";
}

// Every lambda handed to one visit must return the same type, here std::string, which is why bare
// literals are wrapped. An alternative that no lambda accepts fails to compile, so a new kind of
// environment needs its own rendering here.
inline std::string shape(const Env& e) {
    auto n = [](int32_t x) { return std::to_string(x); };
    return std::visit(
        Overloaded{
            [&](const EnvVar& v) { return "VAR" + n(v.var); },
            [&](const EnvBin& b) {
                // The binder's text is built first, so that the origin can be appended to
                // whichever kind of binder it was.
                std::string s = std::visit(
                    Overloaded{
                        [&](const BindVid& v) {
                            return std::visit(
                                Overloaded{[&](const VMono& m) { return v.id + ":" + n(m.var); },
                                           [&](const VOdec& o) {
                                               return v.id + ":OD(" + n(o.orVar) + "," + shape(*o.ity) + ")";
                                           },
                                           [&](const VPoly&) { return v.id + ":POLY"; }},
                                v.scheme);
                        },
                        [&](const BindTyc& c) {
                            // The parameters print as a sequence with its label, and a non-empty
                            // bound adds only a marker, not its contents.
                            return "tc " + c.id + shape(*c.fn.params) + "=" + shape(*c.fn.ity) +
                                   (c.fn.bound->empty() ? "" : "!bound");
                        },
                        [&](const BindTyv& v) {
                            return "tv " + v.id + ":" + shape(*v.ity) + (v.expl == Explicitness::EXPLICIT ? " E" : " I");
                        },
                        [&](const BindAtm& a) {
                            const auto* m = std::get_if<VMono>(&a.scheme);
                            return "atm " + a.id + ":" + (m ? n(m->var) : "?");
                        }},
                    b.binder());
                // User code is the unmarked case; any other origin gets the suffix.
                return b.origin == Origin::USERCODE ? s : s + " PRELUDE";
            },
            [&](const EnvAcc& a) {
                return std::visit(Overloaded{[&](const AccVid& v) { return "?" + v.id + ":" + n(v.var); },
                                             [&](const AccTyc& v) {
                                                 // The sequence variable stands in angle brackets, as
                                                 // a sequence variable does inside a type, so the
                                                 // same number can be matched by eye between accessor
                                                 // and type.
                                                 return "?tc " + v.id + "<" + n(v.seqVar) + ">:" + n(v.var);
                                             },
                                             [&](const AccTyv& v) { return "?tv " + v.id + ":" + n(v.var); },
                                             [&](const AccAtm& v) { return "?atm " + v.id + ":" + n(v.var); }},
                                  a.acc());
            },
            [&](const EnvCst& c) {
                // The separator tells the kinds apart: = for types, ~ for constructor names, ==
                // for sequences. Sides print as stored, so an expectation also fixes which one is
                // left.
                return std::visit(
                    Overloaded{[](const CsIty& x) { return shape(*x.left) + "=" + shape(*x.right); },
                               [](const CsNam& x) { return shape(*x.left) + "~" + shape(*x.right); },
                               [](const CsSeq& x) { return shape(*x.left) + "==" + shape(*x.right); },
                               [&](const CsEnv& x) { return "ENV" + n(x.envVar) + "{" + shape(*x.env) + "}"; }},
                    c.cst);
            },
            [&](const EnvSub& s) {
                const auto* x = std::get_if<SubIty>(&s.sub);
                // A subtyping form other than SubIty prints as a placeholder instead of failing.
                return x ? shape(*x->left) + "<" + shape(*x->right) : std::string("SUB?");
            },
            [&](const EnvPol& p) {
                const char* k = p.kind == PolKind::CON ? "CON" : p.kind == PolKind::NES ? "NES" : "TOP";
                return std::string("POL") + k + "{" + shape(*p.env) + "}";
            },
            [&](const EnvApp&) { return shapeList(e); },
            [&](const EnvSet& s) {
                // Members appear in stored order, so expectations depend on it; an empty set gives
                // SET{}.
                std::string r = "SET{";
                for (size_t i = 0; i < s.envs.size(); ++i) r += (i ? "; " : "") + shape(*s.envs[i]);
                return r + "}";
            },
            [&](const EnvLoc& l) { return "LOC{" + shape(*l.local) + " | " + shape(*l.body) + "}"; },
            [&](const EnvDep& d) { return shape(*d.env) + "@" + n(d.label); },
            [&](const EnvDeps& d) {
                // Labels 3 and 7 around e give e@3@7, the same text as an EnvDep with label 7
                // around one with label 3. An expectation therefore holds for either form. Unlike
                // types, environments get no braces here.
                std::string r = shape(*d.env);
                for (int32_t l : d.labels) r += "@" + n(l);
                return r;
            },
            [&](const EnvFil& f) { return "FIL" + n(f.label) + "{" + shape(*f.env) + "}"; },
            [&](const EnvErr& r) {
                // PARSE stands for every sort other than SYNTAX and REBOUND.
                const char* k = r.sort == ErrSort::SYNTAX ? "ERR(" : r.sort == ErrSort::REBOUND ? "REBOUND(" : "PARSE(";
                return k + r.message.get() + ")";
            },
            [&](const EnvOvl& o) { return "OVL(" + o.id.get() + ")"; },
            [&](const EnvTof& t) { return "TOF(" + t.id.get() + ")"; },
            [&](const EnvMrk& m) { return "MRK" + n(m.marker); },
            [&](const EnvLab& l) { return "LAB(" + n(l.label) + "," + n(l.var) + ")"; },
            [&](const EnvOve& o) {
                std::string r = "OVE(" + n(o.orVar) + ",[";
                // A null name keeps its place as a dash, so positions stay readable: f, null, g
                // under or-variable 4 gives OVE(4,[f,-,g]).
                for (size_t i = 0; i < o.names.size(); ++i) r += (i ? "," : "") + (o.names[i] ? *o.names[i] : "-");
                return r + "])";
            },
            [&](const EnvNul&) { return std::string("NUL"); }},
        e.v);
}

}  // namespace qx::test
