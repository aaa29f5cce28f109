// Reporting type errors: the console report of one error, its slice file,
// and the report step of the error enumeration.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "slicer/candidates.h"
#include "slicer/report_state.h"
#include "solver/error_kind.h"
#include "syntax/label_set.h"

namespace qx {

// Writes "[ERROR(Tms)]" (or "[ERROR]" without a time), the kind line, the
// slice line and an empty line to out in one write, and flushes it. A record
// whose slice is a PROG_P node without children is shown with the slice of
// program for its labels.
void printError(std::optional<uint64_t> elapsedMs, const ErrorRecord& record, const TermP& program,
                OutStream& out);

// Writes the slice file number n of record, baseName "-" n ".el", through the
// output-file routine. Its failures pass through.
void writeSliceFile(const ErrorRecord& record, int32_t n, const ReportState& state, OutStream& out);

// The console report, then the next slice number taken from state, then,
// when the base name is not empty, the slice file of that number.
void reportErrorRecord(std::optional<uint64_t> elapsedMs, const ErrorRecord& record,
                       const TermP& program, ReportState& state, OutStream& out);

// Which of the newest errors found hold each of their labels: the search
// asks of every filter whether a found error lies under it, and the filters
// hold a few labels where the errors hold many.
class FoundLabels {
public:
    static constexpr size_t kMostErrors = 64;  // the bits of a mask
    // Of the first kMostErrors records of found (newest first), or of
    // the first kMostErrors label sets of errors.
    explicit FoundLabels(const std::deque<ErrorRecord>& found);
    explicit FoundLabels(const std::vector<LabelSet>& errors);
    size_t errors() const { return errors_; }
    // The number of errors found when it was made: found only grows.
    size_t madeOf() const { return madeOf_; }
    // Bit i: record i holds l.
    uint64_t holders(int32_t l) const;
    // A bit for each of its records.
    uint64_t all() const { return errors_ == kMostErrors ? ~uint64_t(0) : (uint64_t(1) << errors_) - 1; }

private:
    template <class Errors, class LabelsOf>
    FoundLabels(const Errors& errors, LabelsOf labelsOf);
    size_t errors_ = 0, madeOf_ = 0;
    std::vector<int32_t> labels_;  // ascending
    std::vector<uint64_t> holders_;
};

// The state of the error enumeration of one check.
struct Enumeration {
    LabelSet current;                // the filter being tried
    CandidateState candidates;       // solved and pending filters
    std::deque<ErrorRecord> found;   // the errors found, newest first
    bool finished = false;           // no filter was left
    // Of found as it stood when it last grew (shared by copies).
    std::shared_ptr<const FoundLabels> foundLabels;
};

// The report step of an error found and minimised under e.current:
// elapsedMs is the enumeration's timer read after the record was built.
// Reports the record, derives the next filters from its labels and records
// it as found; then takes the next pending filter as e.current and returns
// true, or sets e.finished and returns false when none is left.
bool reportFoundError(uint64_t elapsedMs, const ErrorRecord& record, const TermP& program,
                      ReportState& state, Enumeration& e, OutStream& out);

// The next pending filter as e.current (true), or e.finished when none is
// left (false).
bool takeNextFilter(Enumeration& e);

// Whether no new error lies above the filter: every filter that holds it
// and hits each found error is solvable (which stays true as more errors
// are found). Where removing labels never makes an error, the enumeration
// may then pass over the filter with every filter it would make from it,
// instead of folding a found error into it or solving it: those would only
// fold found errors or come out solvable. A filter that the enumeration
// would have kept out as holding a solved one among them, or dropped as
// holding one of them, holds this one and is passed over in its turn; the
// filters that do not hold it are made as before. So the errors found
// later, and their order, stay the same.
using PassOver = std::function<bool(const LabelSet& filter)>;

// Passes over e.current, a filter above which no new error lies, and takes
// the next filter (false: none is left). One that holds no found error
// (under: errorUnderFilter(e)) is solvable, and counts as solved, as a
// solve of it would make it: the folds after it then leave out the filters
// that hold it.
bool passOverFilter(Enumeration& e, const ErrorRecord* under);

// Folds each found error that lies under e.current, taking the next filter
// after it, until e.current is a filter no found error lies under (true).
// False when no filter is left (e.finished) or after budget folds. Where
// passOver says so, a filter is passed over instead, whether a found error
// lies under it or not (passOverFilter).
bool foldKnownErrors(Enumeration& e, size_t& budget, const PassOver* passOver = nullptr);

// Brings e to the filter target that the enumeration meets from e when
// every filter it solves before target is solvable: e.current is target.
// The enumeration must meet target. False when timeLeft() turned false
// first (it is asked every few dozen steps and folds): e is then on the way.
bool advanceTo(Enumeration& e, const LabelSet& target, const std::function<bool()>& timeLeft,
               const PassOver* passOver = nullptr);

// The newest error found whose labels all survive the filter e.current:
// the filtered environment still holds it, so no solve is needed.
const ErrorRecord* errorUnderFilter(const Enumeration& e);

// What the dump of a minimisation whose final solve found no error shows.
struct FailedMinimisation {
    TermP program;
    ErrorKind kind;           // the error as the enumeration's solve found it
    LabelSet conflict;        // its labels
    TermP slice;              // the slice that came with it
    LabelSet kept1, kept2;    // the kept sets after phases 1 and 2
    std::string kept2Text;    // the label-set debug text of kept2, "[" included
    std::string envText;      // the debug text of the environment of the final solve
};

// Writes the nine items of the dump, each flushed at once, then raises
// Impossible "The error should be an error after minimisation".
[[noreturn]] void dumpFailedMinimisation(const FailedMinimisation& m, OutStream& out);

}  // namespace qx
