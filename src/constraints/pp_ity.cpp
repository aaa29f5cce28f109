/*
 * Turns types, bounds and scheme constraints into text by appending to one output string.
 * appendType is the centre: it hands constructor applications to appendApplied and or-types to
 * appendOr, and both come back to it through appendJoined for their items. Dependency wrappers are
 * stepped over wherever a value is inspected, so they leave no trace in the text. The public
 * functions pack names and style into a PpContext that passes unchanged down the recursion.
 * ppBound produces the names that the other functions accept, so a caller runs it first when
 * variables are to read as they do in the bound.
 */
#include "constraints/pp_ity.h"

#include "constraints/int_text.h"
#include "constraints/print_bound.h"
#include "base/depth_guard.h"

namespace qx {

// The index holds positions rather than pointers into pairs_, so a copied or moved object still
// finds its own strings.
TyvarNames::TyvarNames(std::vector<std::pair<int32_t, std::string>> pairs) : pairs_(std::move(pairs)) {
    index_.reserve(pairs_.size());
    for (size_t i = 0; i < pairs_.size(); ++i) index_.emplace(pairs_[i].first, i);  // keeps the first
}

// The pointer leads into pairs_ and is valid only while this object lives.
const std::string* TyvarNames::find(int32_t n) const {
    auto it = index_.find(n);
    return it == index_.end() ? nullptr : &pairs_[it->second].second;
}

namespace {

// The names are borrowed and may be null, which is a different case from a set of names that lacks
// the variable.
struct PpContext {
    const TyvarNames* names;
    FormatStyle style;
};

// Only ItySeqSeq and ItySeqVar can come back, which is why callers test for the variable and then
// use std::get without a further check. The result is a reference into the argument's own tree.
const ItySeq& skipSeqDeps(const ItySeq& s0) {
    const ItySeq* s = &s0;
    while (const auto* d = std::get_if<ItySeqDep>(&s->v)) s = d->seq.get();
    return *s;
}

// Once the wrappers are passed only ItyConNam is left, so std::get cannot throw here.
const std::string& conName(const ItyCon& c0) {
    const ItyCon* c = &c0;
    while (const auto* d = std::get_if<ItyConDep>(&c->v)) c = d->con.get();
    return std::get<ItyConNam>(c->v).name;
}

// Declared ahead because types and their item lists call each other.
void appendType(std::string& out, const Ity& t, const PpContext& cx);

// The types of a list joined by sep.
void appendJoined(std::string& out, const ItyList& items, const char* sep, const PpContext& cx) {
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += sep;
        appendType(out, *items[i], cx);
    }
}

// Chooses the notation by constructor name and number of arguments. With int and bool, "*" gives
// (int) * (bool), "->" gives (int) -> bool and "+" gives int + bool; a list of int gives
// (int)list. "+" and "->" have their own notation for exactly two arguments and otherwise take the
// general prefix form.
void appendApplied(std::string& out, const ItyConApp& c, const PpContext& cx) {
    const std::string& n = conName(*c.con);
    const ItySeq& q = skipSeqDeps(*c.seq);
    // The arguments are still unknown, so one "_" stands for all of them, however many there may
    // be.
    if (std::holds_alternative<ItySeqVar>(q.v)) {
        out += "_ ";
        out += n;
        return;
    }
    const ItyList& items = std::get<ItySeqSeq>(q.v).items;
    const size_t k = items.size();
    // Tested before the "*" branch, which would print an empty product as "()".
    if (k == 0) {
        out += n == "*" ? "Unit" : n;
    } else if (k == 2 && n == "+") {
        appendType(out, *items[0], cx);
        out += " + ";
        appendType(out, *items[1], cx);
    } else if (n == "*") {
        out += '(';
        // The separator closes one item's parenthesis and opens the next one's; the outer pair is
        // written around the call.
        appendJoined(out, items, ") * (", cx);
        out += ')';
    } else if (k == 2 && n == "->") {
        out += '(';
        // Only the domain is parenthesised, so a function returning a function reads (a) -> (b) ->
        // c.
        appendType(out, *items[0], cx);
        out += ") -> ";
        appendType(out, *items[1], cx);
    } else {
        out += '(';
        appendJoined(out, items, ",", cx);
        out += ')';
        out += n;
    }
}

// Or-variable 7 over int and real gives i7:{int,real}; while the alternatives are still a sequence
// variable it gives i7:{_}.
void appendOr(std::string& out, const OrSeq& o, const PpContext& cx) {
    out += 'i';
    appendInt(out, o.orVar);
    const ItySeq& q = skipSeqDeps(*o.seq);
    if (std::holds_alternative<ItySeqVar>(q.v)) {
        out += ":{_}";
        return;
    }
    out += ":{";
    appendJoined(out, std::get<ItySeqSeq>(q.v).items, ",", cx);
    out += '}';
}

void appendType(std::string& out, const Ity& t0, const PpContext& cx) {
    // Called at every level, since the recursion goes as deep as the type is nested.
    ensureStackRoom();
    // A loop, so a stack of wrappers uses no extra stack frames.
    const Ity* t = &t0;
    while (const auto* d = std::get_if<ItyDep>(&t->v)) t = d->ity.get();
    std::visit(Overloaded{
                   [&](const ItyVar& v) {
                       // Variable 5 prints as 5 without names, as 'a5 with the names of a bound
                       // that holds it, and as _ with names that lack it.
                       if (!cx.names) {
                           appendInt(out, v.var);
                       } else if (const std::string* n = cx.names->find(v.var)) {
                           out += *n;
                       } else {
                           out += '_';
                       }
                   },
                   [&](const ItyEtv& e) {
                       // Names made by ppBound carry their quote already; explicit names are
                       // stored without the one added here.
                       if (cx.style != FormatStyle::S1 && cx.style != FormatStyle::S2 &&
                           cx.style != FormatStyle::S3)
                           out += '\'';
                       out += e.name;
                   },
                   [&](const ItyConApp& c) { appendApplied(out, c, cx); },
                   [&](const ItyOr& o) { appendOr(out, o.choice, cx); },
                   [&](const ItyDep&) {},  // skipped above
               },
               t->v);
}

// A sequence on either side of a subtyping constraint.
void appendSubSeq(std::string& out, const ItySeq& s, const PpContext& cx) {
    // The parentheses stay for any known sequence, so an empty one reads () and cannot be taken
    // for an unknown one, which reads _.
    const ItySeq& q = skipSeqDeps(s);
    if (std::holds_alternative<ItySeqVar>(q.v)) {
        out += '_';
        return;
    }
    out += '(';
    appendJoined(out, std::get<ItySeqSeq>(q.v).items, ",", cx);
    out += ')';
}

}  // namespace

// Appends to what out already holds.
void appendPpIty(std::string& out, const Ity& t, const TyvarNames* names, FormatStyle style) {
    appendType(out, t, PpContext{names, style});
}

std::string ppIty(const Ity& t, const TyvarNames* names, FormatStyle style) {
    std::string out;
    appendPpIty(out, t, names, style);
    return out;
}

// Type variables 3 and 7, explicit name b and or-variable 2 give the text {'a3,'a7}{b}{i2} and the
// names 'a3 and 'a7. The prefix here and the one given to appendIntSet must stay the same, or
// types printed with these names would no longer match the bound's text.
std::pair<TyvarNames, std::string> ppBound(const Bound& b) {
    std::vector<std::pair<int32_t, std::string>> pairs;
    pairs.reserve(b.tyVars.size());
    for (int32_t n : b.tyVars) pairs.emplace_back(n, "'a" + intText(n));
    std::string text;
    appendIntSet(text, b.tyVars, "'a");
    appendNameSet(text, b.etvs);
    appendIntSet(text, b.orVars, "i");
    return {TyvarNames(std::move(pairs)), std::move(text)};
}

// Style S3 prints explicit type variables without a quote, here and in ppSubtyping.
std::string ppOrConstraint(const OverloadingConstraint& c, const TyvarNames* names) {
    const PpContext cx{names, FormatStyle::S3};
    std::string out = "(";
    appendOr(out, c.second, cx);
    out += '=';
    appendOr(out, c.first, cx);
    out += ')';
    return out;
}

// SubSeq and SubImp give the same text, so the output does not tell them apart.
std::string ppSubtyping(const Subtyping& s, const TyvarNames* names) {
    const PpContext cx{names, FormatStyle::S3};
    std::string out = "(";
    std::visit(Overloaded{
                   [&](const SubIty& c) {
                       appendType(out, *c.left, cx);
                       out += " < ";
                       appendType(out, *c.right, cx);
                   },
                   [&](const SubNam& c) {
                       out += conName(*c.left);
                       out += " < ";
                       out += conName(*c.right);
                   },
                   [&](const SubSeq& c) {
                       appendSubSeq(out, *c.left, cx);
                       out += " < ";
                       appendSubSeq(out, *c.right, cx);
                   },
                   [&](const SubImp& c) {
                       appendSubSeq(out, *c.left, cx);
                       out += " < ";
                       appendSubSeq(out, *c.right, cx);
                   },
               },
               s);
    out += ')';
    return out;
}

}  // namespace qx
