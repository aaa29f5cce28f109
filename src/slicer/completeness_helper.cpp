#include "slicer/completeness_helper.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "slicer/pipe_words.h"

namespace qx {

namespace {

constexpr char kYes = '1', kNo = '0', kUnknown = '?';

// A question on the pipe, in 4-byte words: the round it was asked in,
// whether removing labels never makes an error, then each error as its
// number of labels and its labels.
std::string encode(uint32_t round, bool monotone, const std::vector<LabelSet>& errors) {
    std::string out;
    appendWord(out, int32_t(round));
    appendWord(out, monotone ? 1 : 0);
    for (const LabelSet& e : errors) {
        appendWord(out, int32_t(e.size()));
        appendLabels(out, e);
    }
    return out;
}

bool decode(std::string_view text, uint32_t& round, bool& monotone, std::vector<LabelSet>& errors) {
    if (text.size() % sizeof(int32_t) != 0) return false;
    const std::vector<int32_t> words = wordsOf(text);
    if (words.size() < 2) return false;
    round = uint32_t(words[0]);
    monotone = words[1] != 0;
    for (size_t i = 2; i < words.size();) {
        const size_t n = size_t(std::max(words[i], 0));
        if (n > words.size() - i - 1) return false;
        errors.push_back(LabelSet::fromLabels(std::vector<int32_t>(words.begin() + std::ptrdiff_t(i + 1),
                                                                   words.begin() + std::ptrdiff_t(i + 1 + n))));
        i += 1 + n;
    }
    return true;
}

}  // namespace

CompletenessHelper::CompletenessHelper(const UnitTable& units, CheckSolver& solver,
                                       std::optional<UnitVerdicts>& verdicts)
    : pool_(1, [&units, &solver, &verdicts, &round = round_](const std::string& request) -> std::optional<std::string> {
          // In the helper: its own copy of the check, which writes nothing.
          solver.settings.out = nullptr;
          solver.settings.typeofSwitch = false;
          uint32_t asked = 0;
          bool monotone = false;
          std::vector<LabelSet> errors;
          if (!decode(request, asked, monotone, errors)) return std::string(1, kUnknown);
          if (asked != round.load()) return std::string(1, kUnknown);
          if (!verdicts) verdicts.emplace(units, solver);
          // A later question makes this one moot.
          const std::optional<bool> r = verdicts->everyHittingSetSolvable(
              errors, monotone, [&] { return round.load() == asked; }, UINT64_MAX);
          return std::string(1, !r ? kUnknown : *r ? kYes : kNo);
      }) {}

void CompletenessHelper::ask(const std::vector<LabelSet>& errors, bool monotone) {
    round_.store(round_.load() + 1);
    untold_ = false;
    open_ = alive() && pool_.send(0, encode(round_.load(), monotone, errors), ++tag_);
}

void CompletenessHelper::cancel() {
    round_.store(round_.load() + 1);
    untold_ = false;
    open_ = false;
}

bool CompletenessHelper::complete() {
    if (!open_) return false;
    bool yes = false;
    for (const WorkerPool::Reply& r : pool_.collect())
        if (r.tag == tag_) {
            open_ = false;
            yes = r.answer && *r.answer == std::string_view(&kYes, 1);
            untold_ = !r.answer || *r.answer == std::string_view(&kUnknown, 1);
        }
    return yes;
}

}  // namespace qx
