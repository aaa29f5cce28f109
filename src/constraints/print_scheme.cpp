/*
 * Writes type schemes and their deferred constraints, adding the fixed heads and parentheses here
 * and leaving the nested parts to the other printers. appendScheme picks the form by alternative,
 * and its VPOLY form calls appendOrConstraint and appendSubtyping once per list entry. All append
 * to the same string, so the order of calls is the order of the text.
 */
#include "constraints/print_scheme.h"

#include "constraints/int_text.h"
#include "constraints/print_bound.h"
#include "constraints/print_ity.h"

namespace qx {

void appendSubtyping(std::string& out, const Subtyping& s) {
    // There is no catch-all case, so a new kind of subtyping does not compile until it gets a form
    // here.
    std::visit(Overloaded{
                   [&](const SubIty& c) { appendPairForm(out, "SUBITY(", *c.left, *c.right); },
                   [&](const SubNam& c) { appendPairForm(out, "SUBNAM(", *c.left, *c.right); },
                   [&](const SubSeq& c) { appendPairForm(out, "SUBSEQ(", *c.left, *c.right); },
                   [&](const SubImp& c) { appendPairForm(out, "SUBIMP(", *c.left, *c.right); },
               },
               s);
}

void appendOrConstraint(std::string& out, const OverloadingConstraint& c) {
    out += '(';
    appendOrseq(out, c.second);
    out += ',';
    appendOrseq(out, c.first);
    out += ',';
    appendDeplList(out, c.labels);
    out += ')';
}

void appendScheme(std::string& out, const Scheme& s) {
    std::visit(Overloaded{
                   [&](const VPoly& p) {
                       // The bound, deferred and ity pointers are followed unchecked and must be
                       // set. With both constraint lists empty the middle part reads
                       // (CSSCH([],CSSUB()), and only the overload list has square brackets.
                       out += "VPOLY(";
                       appendBound(out, *p.bound);
                       out += ",(CSSCH([";
                       const Deferred& d = *p.deferred;
                       for (size_t i = 0; i < d.overloads.size(); ++i) {
                           if (i) out += ',';
                           appendOrConstraint(out, d.overloads[i]);
                       }
                       out += "],CSSUB(";
                       for (size_t i = 0; i < d.subtypings.size(); ++i) {
                           if (i) out += ',';
                           appendSubtyping(out, d.subtypings[i]);
                       }
                       // Closes CSSUB and CSSCH; the pair opened before CSSCH stays open until the
                       // type is written.
                       out += ")),";
                       appendIty(out, *p.ity);
                       out += "))";
                   },
                   [&](const VMono& m) {
                       out += "VMONO(";
                       appendInt(out, m.var);
                       out += ',';
                       appendDeplList(out, m.deps);
                       out += ')';
                   },
                   [&](const VOdec& d) {
                       out += "VODEC(";
                       appendBound(out, *d.bound);
                       out += ",(";
                       appendInt(out, d.orVar);
                       out += ',';
                       appendIty(out, *d.ity);
                       out += "))";
                   },
               },
               s);
}

std::string toStringScheme(const Scheme& s) {
    std::string out;
    appendScheme(out, s);
    return out;
}

}  // namespace qx
