/*
 * Prints found errors with their slices and moves an enumeration from filter to filter. Reporting
 * an error prints it, advances the slice counter, writes a slice file if a base name is set, then
 * folds the error's labels into the candidates and takes the next pending filter. The stepping
 * functions share one Enumeration: the current filter, the pending and solved candidates, and the
 * found errors with a label index over them. foldKnownErrors() and advanceTo() step past filters
 * already settled, within a step budget or a time limit.
 */
#include "slicer/report.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "platform/files.h"
#include "slicer/error_text.h"
#include "slicer/lisp_slice.h"
#include "slicer/print/export.h"
#include "slicer/slice.h"
#include "base/checked.h"
#include "base/failures.h"
#include "base/messages.h"

namespace qx {

namespace {

// The slice a report shows: the record's own, unless it is the empty
// program node that stands for "not built".
TermP shownSlice(const TermP& slice, const LabelSet& labels, const TermP& program) {
    // A null slice is rebuilt from the labels as well.
    if (!slice || (slice->kind == PROG_P && slice->children.empty()))
        return sliceTree(labels, program);
    return slice;
}

// "kind:  " TEXT "\n" "slice: " SLICE "\n\n".
std::string kindAndSlice(const ErrorKind& kind, const TermP& slice, OutStream& out) {
    return "kind:  " + toStringErrorKindText(kind) + "\nslice: " + exportTerm(*slice, out) + "\n\n";
}

void emit(OutStream& out, std::string_view text) {
    out.write(text);
    out.flush();
}

}  // namespace

void printError(std::optional<uint64_t> elapsedMs, const ErrorRecord& record, const TermP& program,
                OutStream& out) {
    // The text is complete before any of it is written, so a failing export leaves no half-printed
    // report. 12 elapsed gives "[ERROR(12ms)]".
    std::string text = "[ERROR";
    if (elapsedMs) {
        text += "(";
        text += std::to_string(*elapsedMs);
        text += "ms)";
    }
    text += "]\n";
    text += kindAndSlice(record.kind, shownSlice(record.slice, record.labels, program), out);
    emit(out, text);
}

void writeSliceFile(const ErrorRecord& record, int32_t n, const ReportState& state, OutStream& out) {
    writeOutputFile(state.baseName + "-" + std::to_string(n) + ".el", sliceFileText(record, out));
}

void reportErrorRecord(std::optional<uint64_t> elapsedMs, const ErrorRecord& record,
                       const TermP& program, ReportState& state, OutStream& out) {
    printError(elapsedMs, record, program, out);
    int32_t n = state.sliceCounter;
    // The counter moves on even when no file is written, so the numbers count reports, not files.
    state.sliceCounter = checkedAdd(n, 1);
    if (state.baseName.empty()) return;
    writeSliceFile(record, n, state, out);
}

bool reportFoundError(uint64_t elapsedMs, const ErrorRecord& record, const TermP& program,
                      ReportState& state, Enumeration& e, OutStream& out) {
    reportErrorRecord(elapsedMs, record, program, state, out);
    // The fold needs the filter this error was found under, so it comes before takeNextFilter()
    // replaces e.current.
    e.candidates = foldLabelSets(record.labels, e.current, std::move(e.candidates));
    e.found.push_front(record);
    // push_front shifts every position and the index names errors by position, so it is built
    // anew.
    e.foundLabels = std::make_shared<const FoundLabels>(e.found);
    return takeNextFilter(e);
}

FoundLabels::FoundLabels(const std::deque<ErrorRecord>& found)
    : FoundLabels(found, [](const ErrorRecord& r) -> const LabelSet& { return r.labels; }) {}

FoundLabels::FoundLabels(const std::vector<LabelSet>& errors)
    : FoundLabels(errors, [](const LabelSet& s) -> const LabelSet& { return s; }) {}

// Maps each label to a mask whose bit i means that error i holds it. Errors {3,5} and {5,9} give
// labels 3, 5, 9 with masks 1, 3, 2.
template <class Errors, class LabelsOf>
FoundLabels::FoundLabels(const Errors& found, LabelsOf labelsOf)
    : errors_(std::min(found.size(), kMostErrors)), madeOf_(found.size()) {
    std::vector<std::pair<int32_t, uint64_t>> all;
    for (size_t i = 0; i < errors_; ++i)
        for (int32_t l : labelsOf(found[i])) all.emplace_back(l, uint64_t(1) << i);
    // Sorting brings equal labels together, so comparing with the last one merges them, and gives
    // holders() the order its binary search needs.
    std::sort(all.begin(), all.end());
    for (const auto& [l, bit] : all) {
        if (!labels_.empty() && labels_.back() == l) {
            holders_.back() |= bit;
            continue;
        }
        labels_.push_back(l);
        holders_.push_back(bit);
    }
}

uint64_t FoundLabels::holders(int32_t l) const {
    auto it = std::lower_bound(labels_.begin(), labels_.end(), l);
    return it != labels_.end() && *it == l ? holders_[size_t(it - labels_.begin())] : 0;
}

// Finds the first found error that shares no label with the current filter, or null. In the index,
// the masks of the filter's labels are joined and the lowest bit left unset is the answer. For
// masks 1, 3, 2 above, filter {3} hits bit 0, so found[1] is returned.
const ErrorRecord* errorUnderFilter(const Enumeration& e) {
    size_t from = 0;
    // An index made of another number of errors is ignored and all are scanned.
    if (const FoundLabels* index = e.foundLabels.get(); index && index->madeOf() == e.found.size()) {
        uint64_t hit = 0;
        for (int32_t l : e.current) hit |= index->holders(l);
        if (const uint64_t under = index->all() & ~hit) return &e.found[size_t(std::countr_zero(under))];
        from = index->errors();
    }
    for (size_t i = from; i < e.found.size(); ++i)
        if (!intersects(e.found[i].labels, e.current)) return &e.found[i];
    return nullptr;
}

// At the end e.current keeps its last filter; only finished tells.
bool takeNextFilter(Enumeration& e) {
    if (e.candidates.pending.empty()) {
        e.finished = true;
        return false;
    }
    e.current = e.candidates.pending.popFront();
    return true;
}

bool passOverFilter(Enumeration& e, const ErrorRecord* under) {
    // It hits every found error, and no new error lies above it: solvable.
    if (!under) e.candidates.solved.insert(e.current);
    return takeNextFilter(e);
}

// True means the current filter still needs solving. False means either that the budget ran out or
// that no filter is left, which the caller tells apart by e.finished.
bool foldKnownErrors(Enumeration& e, size_t& budget, const PassOver* passOver) {
    for (;;) {
        const bool over = passOver && (*passOver)(e.current);
        const ErrorRecord* known = errorUnderFilter(e);
        if (!over && !known) return true;
        if (budget == 0) return false;
        --budget;
        if (over) {
            if (!passOverFilter(e, known)) return false;
            continue;
        }
        e.candidates = foldLabelSets(known->labels, e.current, std::move(e.candidates));
        if (!takeNextFilter(e)) return false;
    }
}

// Filters met before the target are recorded as solved. False means time ran out; running out of
// filters throws.
bool advanceTo(Enumeration& e, const LabelSet& target, const std::function<bool()>& timeLeft,
               const PassOver* passOver) {
    // The steps put off since the copy started: many, after a long run of
    // solvable filters, and a fold can cost a millisecond where many
    // filters are pending; the clock is looked at every so many of both.
    constexpr size_t kStepsPerLook = 64;
    for (size_t step = 1;; ++step) {
        for (;;) {
            size_t budget = kStepsPerLook;
            if (foldKnownErrors(e, budget, passOver)) break;
            if (e.finished) throw Impossible("the enumeration does not meet the filter");
            if (!timeLeft()) return false;
        }
        if (e.current == target) return true;
        e.candidates.solved.insert(e.current);
        if (!takeNextFilter(e)) throw Impossible("the enumeration does not meet the filter");
        if (step % kStepsPerLook == 0 && !timeLeft()) return false;
    }
}

// Each part is flushed by itself, so the earlier ones are out if a later one fails. It always ends
// by raising.
void dumpFailedMinimisation(const FailedMinimisation& m, OutStream& out) {
    auto sliceFor = [&](const LabelSet& s) { return sliceTree(s, m.program); };
    emit(out, kindAndSlice(m.kind, shownSlice(m.slice, m.conflict, m.program), out));
    emit(out, toString_term(*m.program) + "\n");
    TermP conflictSlice = sliceFor(m.conflict);
    emit(out, exportTerm(*conflictSlice, out) + "\n");
    emit(out, "1: " + toString_term(*conflictSlice) + "\n");
    emit(out, "2: " + toString_term(*sliceFor(m.kept1)) + "\n");
    emit(out, "3: " + toString_term(*sliceFor(m.kept2)) + "\n");
    emit(out, toStringErrorKind(m.kind) + "\n");
    emit(out, m.kept2Text + "\n");
    emit(out, m.envText + "\n");
    msg::errorAfterMinimisation.raise();
}

}  // namespace qx
