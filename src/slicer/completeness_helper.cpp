#include "slicer/completeness_helper.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <string>
#include <string_view>
#include <utility>

#include "platform/process.h"
#include "slicer/pipe_words.h"

namespace qx {

namespace {

constexpr char kYes = '1', kNo = '0', kUnknown = '?';

// Label sets on the pipe, each as its number of labels and its labels.
void appendSets(std::string& out, const std::vector<LabelSet>& sets) {
    for (const LabelSet& e : sets) {
        appendWord(out, int32_t(e.size()));
        appendLabels(out, e);
    }
}

// The sets from words[from] on; false where one runs past the end.
bool setsOf(const std::vector<int32_t>& words, size_t from, std::vector<LabelSet>& sets) {
    for (size_t i = from; i < words.size();) {
        const size_t n = size_t(std::max(words[i], 0));
        if (n > words.size() - i - 1) return false;
        sets.push_back(LabelSet::fromLabels(std::vector<int32_t>(words.begin() + std::ptrdiff_t(i + 1),
                                                                 words.begin() + std::ptrdiff_t(i + 1 + n))));
        i += 1 + n;
    }
    return true;
}

// A question on the pipe, in 4-byte words: the round it was asked in,
// whether removing labels never makes an error, the share asked for and
// the number of shares, then the errors.
std::string encode(uint32_t round, bool monotone, UnitVerdicts::Share share, const std::vector<LabelSet>& errors) {
    std::string out;
    appendWord(out, int32_t(round));
    appendWord(out, monotone ? 1 : 0);
    appendWord(out, int32_t(share.index));
    appendWord(out, int32_t(share.count));
    appendSets(out, errors);
    return out;
}

bool decode(std::string_view text, uint32_t& round, bool& monotone, UnitVerdicts::Share& share,
            std::vector<LabelSet>& errors) {
    if (text.size() % sizeof(int32_t) != 0) return false;
    const std::vector<int32_t> words = wordsOf(text);
    if (words.size() < 4 || words[3] < 1 || words[2] < 0 || words[2] >= words[3]) return false;
    round = uint32_t(words[0]);
    monotone = words[1] != 0;
    share = UnitVerdicts::Share{size_t(words[2]), size_t(words[3])};
    return setsOf(words, 4, errors);
}

// A question above a filter: the round, then the filter and the errors.
std::string encodeAbove(uint32_t round, const LabelSet& filter, const std::vector<LabelSet>& errors) {
    std::string out;
    appendWord(out, int32_t(round));
    appendSets(out, {filter});
    appendSets(out, errors);
    return out;
}

bool decodeAbove(std::string_view text, uint32_t& round, LabelSet& filter, std::vector<LabelSet>& errors) {
    if (text.size() % sizeof(int32_t) != 0) return false;
    const std::vector<int32_t> words = wordsOf(text);
    if (words.empty()) return false;
    round = uint32_t(words[0]);
    if (!setsOf(words, 1, errors) || errors.empty()) return false;
    filter = std::move(errors.front());
    errors.erase(errors.begin());
    return true;
}

}  // namespace

size_t CompletenessHelper::sharesHere() { return std::clamp<size_t>(usableCores() * 2 / 5, 1, kMostShares); }

CompletenessHelper::CompletenessHelper(const UnitTable& units, CheckSolver& solver,
                                       std::optional<UnitVerdicts>& verdicts, SharedTable* outcomes,
                                       std::chrono::milliseconds spreadAfter)
    : pool_(sharesHere(), serve(units, solver, verdicts, round_, outcomes)), spreadAfter_(spreadAfter) {}

CompletenessHelper::CompletenessHelper(const UnitTable& units, CheckSolver& solver,
                                       std::optional<UnitVerdicts>& verdicts, SharedTable* outcomes,
                                       WorkerPool::Later later)
    : pool_(sharesHere(), serve(units, solver, verdicts, round_, outcomes), later) {}

bool CompletenessHelper::alive() const {
    if (pool_.size() == 0) return false;
    for (size_t w = 0; w < pool_.size(); ++w)
        if (!pool_.alive(w)) return false;
    return true;
}

WorkerPool::Serve CompletenessHelper::serve(const UnitTable& units, CheckSolver& solver,
                                            std::optional<UnitVerdicts>& verdicts, const SharedWord& round,
                                            SharedTable* outcomes) {
    return [&units, &solver, &verdicts, &round, outcomes](const std::string& request) -> std::optional<std::string> {
        // In the helper: its own copy of the check.
        solveAsHelper(solver);
        uint32_t asked = 0;
        bool monotone = false;
        UnitVerdicts::Share share{0, 1};
        std::vector<LabelSet> errors;
        if (!decode(request, asked, monotone, share, errors)) return std::string(1, kUnknown);
        if (asked != round.load()) return std::string(1, kUnknown);
        UnitVerdicts& v = UnitVerdicts::ofHelper(verdicts, units, solver, outcomes);
        // A later question makes this one moot.
        const std::optional<bool> r = v.everyHittingSetSolvable(
            errors, monotone, [&] { return round.load() == asked; }, UINT64_MAX, nullptr, share);
        return std::string(1, !r ? kUnknown : *r ? kYes : kNo);
    };
}

void CompletenessHelper::ask(const std::vector<LabelSet>& errors, bool monotone) {
    errors_ = errors;
    monotone_ = monotone;
    asked_ = std::chrono::steady_clock::now();
    send(1);
}

void CompletenessHelper::send(size_t shares) {
    round_.store(round_.load() + 1);
    untold_ = false;
    open_ = alive();
    shares_ = shares;
    yes_.assign(shares, 0);
    for (size_t w = 0; w < shares && open_; ++w)
        open_ = pool_.send(w, encode(round_.load(), monotone_, UnitVerdicts::Share{w, shares}, errors_), ++tag_);
}

void CompletenessHelper::cancel() {
    round_.store(round_.load() + 1);
    untold_ = false;
    open_ = false;
}

bool CompletenessHelper::complete() {
    if (!open_) return false;
    for (const WorkerPool::Reply& r : pool_.collect()) {
        // The question asked last has the last tags, helper w's the w-th.
        if (!open_ || r.tag > tag_ || r.tag + shares_ <= tag_) continue;
        if (r.answer && *r.answer == std::string_view(&kYes, 1)) {
            yes_[shares_ - 1 - (tag_ - r.tag)] = 1;
            continue;
        }
        // One share's no, or its not telling, answers for all: the others
        // stop.
        open_ = false;
        untold_ = !r.answer || *r.answer == std::string_view(&kUnknown, 1);
        round_.store(round_.load() + 1);
    }
    if (!open_) return false;
    if (std::find(yes_.begin(), yes_.end(), 0) == yes_.end()) {
        open_ = false;
        return true;
    }
    // A question that no error has followed for a while is a hard one: the
    // helpers share it (the one that worked on it whole keeps what it found
    // and goes on with its share).
    if (shares_ == 1 && pool_.size() > 1 && std::chrono::steady_clock::now() - asked_ >= spreadAfter_) send(pool_.size());
    return false;
}

size_t PassOverHelper::helpersHere() { return std::clamp<size_t>(usableCores() / 2, 2, kHelpers); }

PassOverHelper::PassOverHelper(const UnitTable& units, CheckSolver& solver, std::optional<UnitVerdicts>& verdicts,
                               SharedTable* outcomes)
    : pool_(helpersHere(), serve(units, solver, verdicts, round_, outcomes), /*background=*/true) {}

PassOverHelper::PassOverHelper(const UnitTable& units, CheckSolver& solver, std::optional<UnitVerdicts>& verdicts,
                               SharedTable* outcomes, WorkerPool::Later later)
    : pool_(helpersHere(), serve(units, solver, verdicts, round_, outcomes), later) {}

WorkerPool::Serve PassOverHelper::serve(const UnitTable& units, CheckSolver& solver,
                                        std::optional<UnitVerdicts>& verdicts, const SharedWord& round,
                                        SharedTable* outcomes) {
    // Its answers serve the search only when the look-ahead meets their
    // filters, later: these helpers give way to the search and the
    // look-ahead's helpers, whose solves it waits for now (the helpers
    // together outnumber the cores).
    return [&units, &solver, &verdicts, &round, outcomes, yielded = false](const std::string& request) mutable
           -> std::optional<std::string> {
        if (!std::exchange(yielded, true)) WorkerPool::yieldCores();
        solveAsHelper(solver);
        uint32_t asked = 0;
        LabelSet filter;
        std::vector<LabelSet> errors;
        if (!decodeAbove(request, asked, filter, errors) || filter.empty() || asked != round.load())
            return std::string(1, kUnknown);
        UnitVerdicts& v = UnitVerdicts::ofHelper(verdicts, units, solver, outcomes);
        // Only asked where removing labels never makes an error.
        const std::optional<bool> r = v.everyHittingSetAboveSolvable(
            filter, errors, /*monotone=*/true, [&] { return round.load() == asked; });
        return std::string(1, r == true ? kYes : kNo);
    };
}

void PassOverHelper::collect() {
    if (waiting_.empty()) return;
    const auto now = std::chrono::steady_clock::now();
    for (const WorkerPool::Reply& r : pool_.collect()) {
        auto it = waiting_.find(r.tag);
        if (it == waiting_.end()) continue;
        if (r.answer && *r.answer == std::string_view(&kYes, 1)) yes_.insert(it->second.filter);
        const double ms = std::chrono::duration<double, std::milli>(now - it->second.asked).count();
        meanAnswerMs_ = answers_++ == 0 ? ms : meanAnswerMs_ + (ms - meanAnswerMs_) / double(kAnswersToJudge);
        waiting_.erase(it);
    }
}

std::optional<size_t> PassOverHelper::idle() const {
    const bool quick = answers_ >= kAnswersToJudge && meanAnswerMs_ < kQuickAnswerMs;
    const bool quiet = !lastError_ || std::chrono::steady_clock::now() - *lastError_ >= kQuietMs;
    const size_t usable = quick && quiet ? pool_.size() : pool_.size() - std::min(kExtraHelpers, pool_.size() / 2);
    for (size_t w = 0; w < usable; ++w)
        if (pool_.alive(w) && pool_.started(w) && pool_.outstanding(w) == 0) return w;
    return std::nullopt;
}

void PassOverHelper::ask(size_t w, const LabelSet& filter, const std::vector<LabelSet>& errors) {
    asked_.insert(filter);
    if (pool_.send(w, encodeAbove(round_.load(), filter, errors), ++tag_))
        waiting_.emplace(tag_, Question{filter, std::chrono::steady_clock::now()});
}

size_t MissedErrors::count(const LabelSet& filter, const std::vector<LabelSet>& errors) {
    if (!index_ || index_->madeOf() != errors.size()) index_.emplace(errors);
    uint64_t hit = 0;
    for (int32_t l : filter) hit |= index_->holders(l);
    size_t n = size_t(std::popcount(index_->all() & ~hit));
    for (size_t i = index_->errors(); i < errors.size(); ++i) n += intersects(errors[i], filter) ? 0 : 1;
    return n;
}

void PassOverHelper::errorFound() {
    lastError_ = std::chrono::steady_clock::now();
    round_.store(round_.load() + 1);
    // Their answers still count: a yes holds with more errors.
    asked_.clear();
}

}  // namespace qx
