// What the trial parses of the syntax-error repair found from each entry of
// the window, kept from one repair to the next of the same parse. Errors
// close together share most of their window, and a trial depends only on
// its entry (the states of its stack and the tokens from its lookahead on),
// the edit and its distance; so each entry's trials are run once and, as
// the entry moves back in the window and the distance grows, only those
// that had used up their distance are run again.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "lexer/token_stream.h"
#include "parser/lookahead_fate.h"
#include "parser/parse_stack.h"

namespace qx {

// How a trial parse stopped, after `shifts` shifts.
enum class TrialStop : uint8_t {
    NotRun,
    Error,
    Accept,
    RanOut,  // its distance was used up
    Real,    // the trial on states alone could not tell: a real trial is run every time
};

struct TrialOutcome {
    int16_t shifts = 0;
    TrialStop stop = TrialStop::NotRun;
};

// The trials from one window entry, which they name by its stack cell and
// its token pair (the lookahead's terminal and the stream after it); the
// record holds both, so the names stay unique while it lives.
struct EntryTrials {
    static constexpr int kTerminals = 72;  // the terminals an edit may put in
    static constexpr int kDeletions = 3;

    StackP stack;
    TokenStream rest;
    int terminal;
    std::array<TrialOutcome, kTerminals> inserted;
    std::array<TrialOutcome, kTerminals> replaced;
    std::array<TrialOutcome, kDeletions> deleted;
    // The terminals that the entry's stack may shift; an edit that puts in
    // any other terminal cannot pass. Known once `shiftsKnown` is set.
    LookaheadFates::Terminals mayShift;
    bool shiftsKnown = false;

    bool names(const StackP& s, const TokenPair& p) const {
        return stack == s && rest == p.rest && terminal == p.token.terminal;
    }
};

// The records of the last repair's window; the next repair takes over those
// of its entries that are still in its window, and makes new ones for the
// others.
class TrialMemo {
public:
    // The records for the entries of a window, oldest first; entries that
    // were not in the last window get empty records.
    void begin(const Window& window) {
        std::vector<std::unique_ptr<EntryTrials>> now;
        now.reserve(window.size());
        size_t from = 0;  // the entries of both windows stand in the same order
        for (size_t i = 0; i < window.size(); ++i) {
            const Configuration& e = window.at(i);
            std::unique_ptr<EntryTrials> found;
            for (size_t j = from; j < last_.size(); ++j)
                if (last_[j] && last_[j]->names(e.stack, e.pair)) {
                    found = std::move(last_[j]);
                    from = j + 1;
                    break;
                }
            if (!found) {
                found = std::make_unique<EntryTrials>();
                found->stack = e.stack;
                found->rest = e.pair.rest;
                found->terminal = e.pair.token.terminal;
            }
            now.push_back(std::move(found));
        }
        last_ = std::move(now);
    }

    EntryTrials& at(size_t i) { return *last_[i]; }

private:
    std::vector<std::unique_ptr<EntryTrials>> last_;
};

}  // namespace qx
