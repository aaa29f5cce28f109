#include "slicer/speculation.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "solver/filter.h"

namespace qx {

namespace {

// A filter on the pipe: its labels as 4-byte words.
std::string encode(const LabelSet& s) {
    const std::vector<int32_t> ls = s.toVector();
    std::string out(ls.size() * sizeof(int32_t), '\0');
    if (!ls.empty()) std::memcpy(out.data(), ls.data(), out.size());
    return out;
}

LabelSet decode(const std::string& text) {
    std::vector<int32_t> ls(text.size() / sizeof(int32_t));
    if (!ls.empty()) std::memcpy(ls.data(), text.data(), ls.size() * sizeof(int32_t));
    return LabelSet::fromLabels(std::move(ls));
}

// Answers a helper sends back.
constexpr char kSolvable = 'S', kUnsolvable = 'U';
// Requests each helper holds at once: one being solved, one waiting.
constexpr size_t kDepth = 2;
constexpr size_t kGuessesPerTopUp = 1024;

}  // namespace

const ErrorRecord* errorUnderFilter(const Enumeration& e) {
    for (const ErrorRecord& r : e.found)
        if (intersectionOf(r.labels, e.current).empty()) return &r;
    return nullptr;
}

size_t speculationWorkers(int setting) {
    if (setting >= 0) return size_t(setting);
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    // One core stays with the enumeration itself.
    return cores > 2 ? size_t(std::min(cores - 1, 8L)) : 0;
}

Speculation::Speculation(size_t workers, const EnvP& env, const LabelSet& labels, CheckSolver& solver)
    : pool_(workers, [&env, &labels, &solver](const std::string& request) -> std::optional<std::string> {
          // In the helper: its own copy of the check, which writes nothing.
          solver.settings.out = nullptr;
          solver.settings.typeofSwitch = false;
          const SolveResult r = solver.solve(filterEnv(decode(request), env, labels, solver.counters));
          return std::string(1, std::holds_alternative<Solved>(r) ? kSolvable : kUnsolvable);
      }) {}

void Speculation::follow(const Enumeration& e) {
    ahead_ = e;
    aheadDone_ = e.finished;
}

std::optional<LabelSet> Speculation::nextGuess() {
    while (!aheadDone_) {
        if (const ErrorRecord* known = errorUnderFilter(ahead_)) {
            ahead_.candidates = foldLabelSets(known->labels, ahead_.current, std::move(ahead_.candidates));
            if (!takeNextFilter(ahead_)) aheadDone_ = true;
            continue;
        }
        LabelSet c = ahead_.current;
        ahead_.candidates.solved.insert(c);
        if (!takeNextFilter(ahead_)) aheadDone_ = true;
        return c;
    }
    return std::nullopt;
}

void Speculation::take(std::vector<WorkerPool::Reply> replies) {
    for (WorkerPool::Reply& r : replies) {
        auto it = asked_.find(r.tag);
        if (it == asked_.end()) continue;
        inFlight_.erase(it->second);
        if (r.answer && r.answer->size() == 1 && ((*r.answer)[0] == kSolvable || (*r.answer)[0] == kUnsolvable))
            known_.emplace(it->second, (*r.answer)[0] == kSolvable);
        asked_.erase(it);
    }
}

void Speculation::topUp() {
    take(pool_.collect());
    // The look-ahead passes over filters already answered without limit
    // otherwise; the enumeration has its own work to do.
    size_t guesses = 0;
    for (size_t w = 0; w < pool_.size(); ++w) {
        while (pool_.alive(w) && pool_.outstanding(w) < kDepth) {
            if (++guesses > kGuessesPerTopUp) return;
            std::optional<LabelSet> c = nextGuess();
            if (!c) return;
            if (known_.count(*c) || inFlight_.count(*c)) continue;
            const size_t tag = nextTag_++;
            if (!pool_.send(w, encode(*c), tag)) break;
            inFlight_.emplace(*c, w);
            asked_.emplace(tag, std::move(*c));
        }
    }
}

std::optional<bool> Speculation::solvable(const LabelSet& c) {
    take(pool_.collect());
    for (;;) {
        if (auto it = known_.find(c); it != known_.end()) {
            const bool ok = it->second;
            known_.erase(it);  // the enumeration asks for each filter once
            return ok;
        }
        auto at = inFlight_.find(c);
        if (at == inFlight_.end()) return std::nullopt;
        const size_t w = at->second;
        if (!pool_.alive(w)) return std::nullopt;
        take(pool_.next(w));
    }
}

}  // namespace qx
