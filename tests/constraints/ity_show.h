// A compact test-only rendering of internal types: V3, V14e0 (EQ(0)),
// E'a@4, Int@0/T (constructor, label, flag), [..]@l sequences, S5 sequence
// variables, D7(..) wrappers, OR(ov,l,[..]).
#pragma once
#include <string>

#include "constraints/env.h"

namespace qx::test {

// Turns constructors, types and sequences into short strings through functions that call each
// other: a type prints its constructor and its sequence, and a sequence prints its types again.
// Each function picks the form with std::visit, and dependency wrappers at all three levels go
// through showDeps. This declaration comes first because showIty needs showSeq before its body.
// The recursion runs on the ordinary call stack, so it suits small types.
std::string showSeq(const ItySeqP& s);

// A wrapper's set as the nest it stands for: the largest label outermost.
inline std::string showDeps(const LabelSet& labels, std::string inner) {
    // The label visited last ends up outermost, so this relies on ascending iteration: {2,10}
    // around V3 gives D2(V3), then D10(D2(V3)).
    for (int32_t l : labels) inner = "D" + std::to_string(l) + "(" + inner + ")";
    return inner;
}

inline std::string showCon(const ItyConP& c) {
    return std::visit(Overloaded{
                          [](const ItyConNam& n) {
                              return n.name + "@" + std::to_string(n.label) + (n.eq ? "/T" : "/F");
                          },
                          [](const ItyConDep& d) { return showDeps(d.labels, showCon(d.con)); },
                      },
                      c->v);
}

inline std::string showIty(const ItyP& t) {
    return std::visit(Overloaded{
                          [](const ItyVar& v) {
                              // The equality label is printed even when it is 0, so V14e0 stays
                              // distinct from the plain V14.
                              return "V" + std::to_string(v.var) +
                                     (v.eq.isEq() ? "e" + std::to_string(v.eq.label) : std::string());
                          },
                          [](const ItyEtv& e) { return "E" + e.name.str() + "@" + std::to_string(e.label); },
                          [](const ItyConApp& c) { return showCon(c.con) + showSeq(c.seq); },
                          [](const ItyOr& o) {
                              return "OR(" + std::to_string(o.choice.orVar) + "," + std::to_string(o.choice.label) +
                                     "," + showSeq(o.choice.seq) + ")";
                          },
                          [](const ItyDep& d) { return showDeps(d.labels, showIty(d.ity)); },
                      },
                      t->v);
}

inline std::string showSeq(const ItySeqP& s) {
    return std::visit(Overloaded{
                          [](const ItySeqSeq& x) {
                              std::string r = "[";
                              for (size_t i = 0; i < x.items.size(); ++i) r += (i ? "," : "") + showIty(x.items[i]);
                              return r + "]@" + std::to_string(x.label);
                          },
                          [](const ItySeqVar& v) { return "S" + std::to_string(v.var); },
                          [](const ItySeqDep& d) { return showDeps(d.labels, showSeq(d.seq)); },
                      },
                      s->v);
}

inline std::string showBound(const BoundP& b) {
    std::string r = "{";
    // r holds just the brace before the first element, so size 1 means no comma yet: {3,12} gives
    // "{3,12}" and an empty set "{}". Only the type variables are shown, so bounds that differ
    // elsewhere look alike.
    for (int32_t v : b->tyVars) r += (r.size() > 1 ? "," : "") + std::to_string(v);
    return r + "}";
}

}  // namespace qx::test
