/*
 * Searches a program that was solved without error for type variables left open, and reports them
 * in the form of type errors. runSanityPass runs two searches over the same solve: one over the
 * types recorded per label, the other over the environment chain, which hands binding types to
 * reportError and its recursive walk. Both go through one SanityReporter, so error ids and slice
 * numbers advance in the order the problems are met. Labels gathered on the way to a variable
 * become the labels of its error and so decide its slice.
 */
#include "slicer/sanity.h"

#include <utility>

#include "platform/timer.h"
#include "slicer/report.h"
#include "slicer/slice.h"
#include "solver/solved_types.h"
#include "solver/type_ops.h"
#include "base/depth_guard.h"
#include "base/messages.h"

namespace qx {

// The id 0, the null slice and the empty regions are placeholders: buildError reads the kind and
// the labels and makes the full record with a fresh id.
ErrorRecord SanityReporter::report(ErrorKind kind, LabelSet labels) {
    ErrorRecord error{0, nullptr, {}, std::move(kind), std::move(labels)};
    ErrorRecord record = buildError(program, error, errorIds);
    reportErrorRecord(std::nullopt, record, program, state, out);
    return record;
}

std::vector<ErrorRecord> reportEqdErrors(const UniEnv& solved, SanityReporter& r) {
    std::vector<ErrorRecord> found;
    const auto& labTypes = solved.run->labTypes;
    for (auto it = labTypes.rbegin(); it != labTypes.rend(); ++it) {
        const int32_t label = it->first;
        // With nothing excepted from the substitution, a variable still present in t is one the
        // solve left open.
        ItyP t = substItyExcept({}, mkItyVar(it->second.first, kNeq), solved.run->uni);
        IeTyvars vars = getDepsIEtyvarsIty(t);
        auto problem = [&](const LabelSet& deps) {
            // The node's own label joins the dependencies, so the node is in the slice and
            // colourOf can mark it as the first endpoint.
            found.push_back(r.report(ek::EQUALITYDEC{label, "type contains type variables"}, deps.with(label)));
        };
        for (const auto& [v, deps] : vars.implicitTyvars) problem(deps);
        for (const auto& [name, deps] : vars.explicitTyvars) problem(deps);
    }
    return found;
}

namespace {

void walkType(const ItyP& t, const std::set<int32_t>& generalised, const std::set<std::string>& explicitNames,
              LabelSet labels, SanityReporter& r, std::vector<ErrorRecord>& found);

// The caller picks unexpected by where the sequence stood; it is raised when s, freed of its
// wrappers, is not a plain list. The labels of those wrappers count for every item.
void walkSeq(const ItySeqP& s, const msg::FixedImpossible& unexpected, const std::set<int32_t>& generalised,
             const std::set<std::string>& explicitNames, const LabelSet& labels, SanityReporter& r,
             std::vector<ErrorRecord>& found) {
    auto [deps, bare] = extractDepsItyseq(s);
    const ItySeqSeq* items = std::get_if<ItySeqSeq>(&bare->v);
    if (!items) unexpected.raise();
    const LabelSet inner = unionOf(labels, deps);
    for (const ItyP& item : items->items) walkType(item, generalised, explicitNames, inner, r, found);
}

// labels comes by value because wrappers add to it: siblings start from the same set and do not
// see each other's labels. Reports are made per occurrence, so a free variable standing twice in t
// gives two records.
void walkType(const ItyP& t, const std::set<int32_t>& generalised, const std::set<std::string>& explicitNames,
              LabelSet labels, SanityReporter& r, std::vector<ErrorRecord>& found) {
    ensureStackRoom();
    const Ity* at = t.get();
    // Wrappers are peeled in a loop: a long nest of them is no deep recursion.
    while (const ItyDep* d = std::get_if<ItyDep>(&at->v)) {
        labels.unite(d->labels);
        at = d->ity.get();
    }
    std::visit(
        [&](const auto& f) {
            using F = std::decay_t<decltype(f)>;
            if constexpr (std::is_same_v<F, ItyVar>) {
                if (!generalised.contains(f.var)) found.push_back(r.report(ek::FREEITYVAR{}, labels));
            } else if constexpr (std::is_same_v<F, ItyEtv>) {
                if (!explicitNames.contains(f.name)) found.push_back(r.report(ek::FREEETYVAR{f.label}, labels));
            } else if constexpr (std::is_same_v<F, ItyConApp>) {
                // The constructor's own labels do not count.
                if (!std::holds_alternative<ItyConNam>(extractDepsItycon(f.con).second->v))
                    msg::tyconSequenceVariablesAtThisStage.raise();
                walkSeq(f.seq, msg::tyconSequenceVariablesAtThisStage, generalised, explicitNames, labels, r,
                        found);
            } else if constexpr (std::is_same_v<F, ItyOr>) {
                walkSeq(f.choice.seq, msg::sequenceVariablesAtThisStage, generalised,
                        explicitNames, labels, r, found);
            } else if constexpr (std::is_same_v<F, ItyDep>) {
                // peeled above
            }
        },
        at->v);
}

}  // namespace

std::vector<ErrorRecord> reportError(const ItyP& t, const std::set<int32_t>& generalised,
                                     const std::set<std::string>& explicitNames,
                                     const LabelSet& labels, SanityReporter& r) {
    std::vector<ErrorRecord> found;
    walkType(t, generalised, explicitNames, labels, r, found);
    return found;
}

std::vector<ErrorRecord> reportEnvEtyvars(const UniEnv& solved, SanityReporter& r) {
    std::vector<ErrorRecord> found;
    const Uni& uni = solved.run->uni;
    auto append = [&](std::vector<ErrorRecord> more) {
        for (auto& e : more) found.push_back(std::move(e));
    };
    // gen has two uses: it keeps the generalised variables out of the substitution, so that they
    // can still be recognised by number, and then tells the walk which variables are no problem.
    auto polymorphic = [&](const BoundP& bound, const ItyP& t, const LabelSet& labels) {
        const std::set<int32_t>& gen = bound->tyVars;
        append(reportError(substItyExcept(gen, stripIty(t), uni), gen, bound->etvs, labels, r));
    };
    // An explicit work list: the chain of bindings is as long as the program.
    std::vector<std::pair<const Env*, LabelSet>> todo{{solved.tyc.chain.get(), LabelSet()}};
    while (!todo.empty()) {
        auto [e, labels] = std::move(todo.back());
        todo.pop_back();
        if (!e) continue;
        std::visit(
            [&](const auto& f) {
                using F = std::decay_t<decltype(f)>;
                if constexpr (std::is_same_v<F, EnvNul> || std::is_same_v<F, EnvMrk>) {
                } else if constexpr (std::is_same_v<F, EnvDep>) {
                    todo.emplace_back(f.env.get(), labels.with(f.label));
                } else if constexpr (std::is_same_v<F, EnvDeps>) {
                    todo.emplace_back(f.env.get(), unionOf(labels, f.labels));
                } else if constexpr (std::is_same_v<F, EnvApp>) {
                    // The second part is pushed first, so the first part and all below it are
                    // handled before it.
                    todo.emplace_back(f.second.get(), labels);
                    todo.emplace_back(f.first.get(), labels);
                } else if constexpr (std::is_same_v<F, EnvBin>) {
                    const Scheme* scheme = nullptr;
                    bool atom = false;
                    if (const BindVid* b = std::get_if<BindVid>(&f.binder())) scheme = &b->scheme;
                    if (const BindAtm* b = std::get_if<BindAtm>(&f.binder())) scheme = &b->scheme, atom = true;
                    if (!scheme) return;
                    // A monomorphic binding generalises nothing, so both sets are empty and any
                    // variable left is reported, for BindVid and BindAtm alike. A BindAtm with
                    // another scheme is skipped below.
                    if (const VMono* m = std::get_if<VMono>(scheme)) {
                        append(reportError(substItyExcept({}, mkItyVar(m->var, kNeq), uni), {}, {},
                                           unionOf(labels, m->deps), r));
                    } else if (atom) {
                    } else if (const VPoly* p = std::get_if<VPoly>(scheme)) {
                        polymorphic(p->bound, p->ity, labels);
                    } else if (const VOdec* o = std::get_if<VOdec>(scheme)) {
                        polymorphic(o->bound, o->ity, labels);
                    }
                } else if constexpr (std::is_same_v<F, EnvVar>) {
                    msg::envVariableInTypableProgram.raise();
                } else {
                    msg::unexpectedTypeEnvInUniEnv.raise();
                }
            },
            e->v);
    }
    return found;
}

SanityVerdict runSanityPass(const Solved& whole, const std::string& baseName, SanityReporter& r) {
    const int64_t start = realClockReading();
    // Slice numbers start again at 1, but errorIds is left alone, so error ids go on from where
    // they stood.
    r.state = ReportState{1, baseName};
    bool sane = reportEqdErrors(whole.uni, r).empty();
    // The call stands before &&, so it runs even after the first search found something: with two
    // errors there, the environment is still searched and the verdict is false.
    sane = reportEnvEtyvars(whole.uni, r).empty() && sane;
    // The time includes writing the reports. The remainder is dropped: a reading of 2500000 gives
    // 2.
    return {sane, uint64_t(checkRealTimer(start) / 1000000)};
}

}  // namespace qx
