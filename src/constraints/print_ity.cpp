/*
 * Turns nested internal types, sequences and constructors into text by appending to one string.
 * appendIty, appendItyseq and appendItycon share a pattern: peel off the dependency wrappers while
 * openDeps writes their openings and collects their labels, print the bare node, then let
 * closeDeps write the labels. Recursion runs between appendIty and appendItyseq, directly or
 * through appendOrseq, while appendItycon calls neither. The toString functions start the same
 * work on an empty string.
 */
#include "constraints/print_ity.h"

#include <vector>

#include "constraints/int_text.h"
#include "base/depth_guard.h"

namespace qx {

namespace {

// A chain of dependency wrappers is written with one loop: all openings, the
// wrapped value, then the labels from the innermost wrapper outwards. Chains
// grow with the number of labels, so they must not cost stack.
// A wrapper's set stands for a nest, largest label outermost.
void openDeps(std::string& out, const char* opening, const LabelSet& labels, std::vector<int32_t>& outerFirst) {
    // If toVector gives 3, 7, two openings are written and outerFirst gains 7, then 3. An empty
    // set adds neither, so its wrapper leaves no trace in the text.
    std::vector<int32_t> v = labels.toVector();
    for (size_t i = v.size(); i-- > 0;) {
        out += opening;
        outerFirst.push_back(v[i]);
    }
}

void closeDeps(std::string& out, const std::vector<int32_t>& outerFirst) {
    // Reading backwards closes the innermost wrapper first: 7, 3 around X gives
    // ITYDEP(ITYDEP(X,DEPL(3)),DEPL(7)). The list needs one entry per opening written, or the
    // parentheses no longer match.
    for (size_t i = outerFirst.size(); i-- > 0;) {
        out += ",DEPL(";
        appendInt(out, outerFirst[i]);
        out += "))";
    }
}

// The label is printed only for an EQ status: label 4 gives EQ(4), anything else the bare word
// NEQ.
void appendEq(std::string& out, const EqStatus& e) {
    if (!e.isEq()) {
        out += "NEQ";
        return;
    }
    out += "EQ(";
    appendInt(out, e.label);
    out += ')';
}

}  // namespace

void appendIty(std::string& out, const Ity& t0) {
    // The loop below keeps wrappers off the stack, but types nested in sequences still recurse, so
    // room is checked on each entry.
    ensureStackRoom();
    // Local to the call, so a nested type closes its own labels before the outer ones are written.
    std::vector<int32_t> deps;
    const Ity* t = &t0;
    while (const auto* d = std::get_if<ItyDep>(&t->v)) {
        openDeps(out, "ITYDEP(", d->labels, deps);
        // t only borrows the node; the tree under t0 keeps owning it and must stay unchanged
        // during the walk.
        t = d->ity.get();
    }
    std::visit(Overloaded{
                   [&](const ItyVar& v) {
                       out += "ITYVAR(";
                       appendInt(out, v.var);
                       out += ',';
                       appendEq(out, v.eq);
                       out += ')';
                   },
                   [&](const ItyConApp& c) {
                       out += "ITYCON(";
                       appendItyseq(out, *c.seq);
                       out += ',';
                       appendItycon(out, *c.con);
                       out += ')';
                   },
                   [&](const ItyEtv& e) {
                       out += "ITYETV(";
                       out += e.name;
                       out += ',';
                       appendInt(out, e.label);
                       out += ')';
                   },
                   [&](const ItyOr& o) {
                       out += "ITYOR(";
                       appendOrseq(out, o.choice);
                       out += ')';
                   },
                   [&](const ItyDep&) {},  // unwrapped above
               },
               t->v);
    closeDeps(out, deps);
}

void appendItyseq(std::string& out, const ItySeq& s0) {
    ensureStackRoom();
    std::vector<int32_t> deps;
    const ItySeq* s = &s0;
    while (const auto* d = std::get_if<ItySeqDep>(&s->v)) {
        openDeps(out, "ITYSEQDEP(", d->labels, deps);
        s = d->seq.get();
    }
    std::visit(Overloaded{
                   [&](const ItySeqSeq& q) {
                       out += "ITYSEQSEQ([";
                       // The comma goes before each item but the first; no items and label 5 give
                       // ITYSEQSEQ([],5).
                       for (size_t i = 0; i < q.items.size(); ++i) {
                           if (i) out += ',';
                           appendIty(out, *q.items[i]);
                       }
                       out += "],";
                       appendInt(out, q.label);
                       out += ')';
                   },
                   [&](const ItySeqVar& v) {
                       out += "ITYSEQVAR(";
                       appendInt(out, v.var);
                       out += ')';
                   },
                   [&](const ItySeqDep&) {},  // unwrapped above
               },
               s->v);
    closeDeps(out, deps);
}

// Needs no stack check: below the wrappers there is only a name, so nothing recurses.
void appendItycon(std::string& out, const ItyCon& c0) {
    std::vector<int32_t> deps;
    const ItyCon* c = &c0;
    while (const auto* d = std::get_if<ItyConDep>(&c->v)) {
        openDeps(out, "ITYCONDEP(", d->labels, deps);
        c = d->con.get();
    }
    std::visit(Overloaded{
                   [&](const ItyConNam& n) {
                       out += "ITYCONNAM(";
                       out += n.name;
                       // The flag brings both of its commas: name t, eq false and label 2 give
                       // ITYCONNAM(t,false,2).
                       out += n.eq ? ",true," : ",false,";
                       appendInt(out, n.label);
                       out += ')';
                   },
                   [&](const ItyConDep&) {},  // unwrapped above
               },
               c->v);
    closeDeps(out, deps);
}

void appendOrseq(std::string& out, const OrSeq& o) {
    out += "ORSEQ(";
    appendItyseq(out, *o.seq);
    out += ',';
    appendInt(out, o.orVar);
    out += ',';
    appendInt(out, o.label);
    out += ')';
}

std::string toStringIty(const Ity& t) {
    std::string out;
    appendIty(out, t);
    return out;
}

std::string toStringItyseq(const ItySeq& s) {
    std::string out;
    appendItyseq(out, s);
    return out;
}

std::string toStringItycon(const ItyCon& c) {
    std::string out;
    appendItycon(out, c);
    return out;
}

}  // namespace qx
