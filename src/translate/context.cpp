/*
 * Gives the translations their common helpers for dumps, identifier names and instance terms.
 * dumpedType prints a type directly, or first passes it through Renumber, whose two functions call
 * each other to rebuild the type with shifted variable numbers. The failure helpers write and
 * flush before they throw, so the text precedes the error. The context itself is only read here.
 */
#include "translate/context.h"

#include <ostream>

#include "base/checked.h"
#include "base/depth_guard.h"
#include "base/failures.h"
#include "platform/console.h"
#include "constraints/print_ity.h"

namespace qx::tr {

const VidSet& reservedTermNames() {
    static const VidSet names{"bag-map", "bag-eq", "lambda", "pair", "eclass",
                              "normal-locally-programmable", "programmable", "variable"};
    return names;
}

namespace {

// Type, sequence and choice variables are numbered separately, so each kind is shifted by its own
// pair of readings. Labels and constructors are carried over unchanged.
struct Renumber {
    const DumpNumbering& n;

    // Numbers below from stay as they are, the others move by to - from. With from 10 and to 4, 12
    // becomes 6 and 9 stays 9. The checked arithmetic guards against overflow.
    static int32_t shifted(int32_t v, int32_t from, int32_t to) {
        return v >= from ? checkedAdd(v, checkedSub(to, from)) : v;
    }

    ItyP ity(const ItyP& t) const {
        // The recursion goes as deep as the type is nested, so the stack is checked on each entry,
        // here and in seq.
        ensureStackRoom();
        return std::visit(
            Overloaded{
                [&](const ItyVar& v) { return mkItyVar(shifted(v.var, n.from.tyvar, n.to.tyvar), v.eq); },
                [&](const ItyEtv&) { return t; },
                [&](const ItyConApp& a) { return mkItyCon(seq(a.seq), a.con); },
                [&](const ItyOr& o) {
                    return mkItyOr(OrSeq{seq(o.choice.seq), shifted(o.choice.orVar, n.from.orvar, n.to.orvar),
                                         o.choice.label});
                },
                [&](const ItyDep& d) { return mkItyDep(ity(d.ity), d.labels); },
            },
            t->v);
    }
    ItySeqP seq(const ItySeqP& s) const {
        ensureStackRoom();
        return std::visit(
            Overloaded{
                [&](const ItySeqSeq& q) {
                    ItyList items;
                    items.reserve(q.items.size());
                    for (const ItyP& i : q.items) items.push_back(ity(i));
                    return mkItySeqSeq(std::move(items), q.label);
                },
                [&](const ItySeqVar& v) { return mkItySeqVar(shifted(v.var, n.from.seqvar, n.to.seqvar)); },
                [&](const ItySeqDep& d) { return mkItySeqDep(seq(d.seq), d.labels); },
            },
            s->v);
    }
};

}  // namespace

std::string dumpedType(const TranslationContext& ctx, const Ity& t) {
    if (!ctx.dumpNumbering) return toStringIty(t);
    // The renumbering works on handles, so the type is wrapped in a new node first; t itself stays
    // unchanged.
    return toStringIty(*Renumber{*ctx.dumpNumbering}.ity(mkIty(t.v)));
}

void flushDump(std::ostream& out) {
    // Buffered output may fail only when it is written out, so the stream is tested after the
    // flush.
    out.flush();
    if (!out) throw OutputError("flushOut");
}

void dumpWrongFormat(std::ostream& out, const Term& n) {
    out << toString_term(n);
    flushDump(out);
    throw Impossible("wrong term format");
}

std::string identifierName(const Term& n) {
    // A node passes only if it is childless and of one of the three identifier kinds.
    if (!n.children.empty() || (n.kind != ID_TYVAR && n.kind != ID_TYCON && n.kind != ID_VID))
        throw Impossible("term is not an identifier");
    return n.value;
}

zarvo::zarvo_term mkInstanceTerm(const TranslationContext& ctx, const std::string& name,
                                 std::vector<zarvo::zarvo_term> args) {
    std::vector<zarvo::zarvo_parameter> params;
    // An empty object id leaves the parameter list empty instead of adding an empty parameter.
    if (!ctx.objectId.empty()) params.push_back({"o", ctx.objectId});
    std::vector<zarvo::zarvo_bterm> bs;
    bs.reserve(args.size());
    for (auto& a : args) bs.push_back(zarvo::plainBterm(std::move(a)));
    // The prefix is joined to the name without a separator: prefix "a_" and name "f" give the
    // operator "a_f".
    return zarvo::mk_zarvo_term(ctx.namePrefix + name, std::move(params), std::move(bs));
}

}  // namespace qx::tr
