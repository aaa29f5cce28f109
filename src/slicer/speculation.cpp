#include "slicer/speculation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/process.h"
#include "slicer/pipe_words.h"
#include "slicer/unit_verdicts.h"
#include "slicer/units.h"
#include "solver/filter.h"

namespace qx {

namespace {

// A request on the pipe, in words: for a filter of every label, the round it
// was asked in, the number of removed labels (-2 minus that number for one
// to solve whole at once), the removed labels and, for one of the copy's,
// its number; for a
// step of a minimisation, the round, -1, the number of its base, its label,
// and the labels of the base where the helper does not have them.
std::string encode(uint32_t round, const LabelSet& removed, bool whole, uint32_t number) {
    std::string out;
    appendWord(out, int32_t(round));
    appendWord(out, whole ? -2 - int32_t(removed.size()) : int32_t(removed.size()));
    appendLabels(out, removed);
    if (number != 0) appendWord(out, int32_t(number));
    return out;
}

std::string encodeStep(uint32_t round, int32_t base, int32_t label, const LabelSet* labels) {
    std::string out;
    appendWord(out, int32_t(round));
    appendWord(out, -1);
    appendWord(out, base);
    appendWord(out, label);
    if (labels) appendLabels(out, *labels);
    return out;
}

// The first pass of the minimisation of an error: the round, kFirstPassWord
// and the error's labels.
constexpr int32_t kFirstPassWord = INT32_MIN;

std::string encodeFirstPass(uint32_t round, const LabelSet& conflict) {
    std::string out;
    appendWord(out, int32_t(round));
    appendWord(out, kFirstPassWord);
    appendLabels(out, conflict);
    return out;
}

// The base of the steps a helper was sent last, by number.
struct StepBase {
    int32_t number = -1;
    LabelSet labels;
};

// Decodes a request into removed and, for a step, kept; a step's base,
// when the request carries it, replaces the helper's. False for a step of a
// base the helper does not have.
bool decode(const std::string& text, uint32_t& round, LabelSet& removed, std::optional<LabelSet>& kept,
            StepBase& base, bool& whole, bool& firstPass, uint32_t& number) {
    std::vector<int32_t> words = wordsOf(text);
    if (words.empty()) return false;
    round = uint32_t(words[0]);
    words.erase(words.begin());
    if (words.empty()) return true;
    if (words[0] == kFirstPassWord) {
        firstPass = true;
        removed = LabelSet::fromLabels(std::vector<int32_t>(words.begin() + 1, words.end()));
        return true;
    }
    if (words[0] == -1) {
        if (words.size() < 3) return false;
        if (words.size() > 3)
            base = StepBase{words[1], LabelSet::fromLabels(std::vector<int32_t>(words.begin() + 3, words.end()))};
        if (base.number != words[1]) return false;
        removed = LabelSet::singleton(words[2]);
        kept = base.labels.without(words[2]);
        return true;
    }
    whole = words[0] <= -2;
    const int64_t count = whole ? -2 - int64_t(words[0]) : words[0];
    const size_t n = std::min(size_t(std::max<int64_t>(count, 0)), words.size() - 1);
    removed = LabelSet::fromLabels(std::vector<int32_t>(words.begin() + 1, words.begin() + 1 + std::ptrdiff_t(n)));
    if (words.size() > 1 + n) number = uint32_t(words[1 + n]);
    return true;
}

// The round of a guessed filter: never moot.
constexpr uint32_t kGuessRound = UINT32_MAX;
// Filters a helper solves whole while its declarations' outcomes are not
// ready (see the helpers' serve).
constexpr size_t kColdWholeSolves = 2;

// Answers a helper sends back (passed over: not solved; kept: the labels a
// first pass keeps).
constexpr char kSolvable = 'S', kUnsolvable = 'U', kPassedOver = 'P', kKept = 'K';
// Requests each helper holds at once: enough that a helper seldom waits for
// the search to ask again, and that most filters can go to the helper they
// prefer.
constexpr size_t kDepth = 32, kStartingDepth = 2;
constexpr size_t kStepsPerTopUp = 64;
// Once the copy is this many filters ahead of the search, it takes only a
// few steps a call: its steps are the search's own time (a fold costs
// microseconds, tens of them where many filters are pending), and what it
// does past the next error is lost, while filters that far ahead are
// answered before the search gets there all the same. (Taking the full
// number all the way, the copy did three to four times the steps the search
// took between two errors.)
constexpr size_t kFarAhead = 128, kStepsFarAhead = 4;
// Far ahead of the search, a helper's look-ahead filters wait until this
// many are ready for it: each write to its pipe wakes it, which costs the
// search more than the helper takes to answer most of them. Filters the
// search is to meet within kBatchedLead go at once.
constexpr size_t kBatch = 8, kBatchedLead = 256;
// Filters the copy may be ahead of the search: what it does past an error
// the search meets is lost.
constexpr size_t kMostAhead = 4096;
constexpr std::chrono::microseconds kLongestWait = std::chrono::milliseconds(50);
constexpr std::chrono::microseconds kCollectEvery{50};
// Found errors the copy folds for the search before the search looks at the
// clock again: a fold can cost a millisecond where many filters are pending.
constexpr size_t kFoldsPerLook = 64;
// The copy's state is kept every so many of its steps: this many at least,
// or an eighth of its filters solved and pending (a pending one costs more
// to copy), so that keeping costs a few percent of the steps between, and
// a replay from the state kept last is short.
constexpr size_t kLeastKeptEvery = 4096, kKeptShare = 8, kPendingWeight = 4;

// filterEnv(removed, m.env, labels): from the units when no file is
// removed, so that the units that keep all their labels are not filtered
// again for every filter.
// all: every unit's index.
EnvP wholeFilter(const MinimisedEnv& m, const std::vector<uint32_t>& all, const LabelSet& removed,
                 const LabelSet& labels, ConstraintCounters& counters) {
    if (!m.units) return filterEnv(removed, m.env, labels, counters);
    for (const UnitFile& f : m.units->files)
        if (removed.contains(f.label)) return filterEnv(removed, m.env, labels, counters);
    return filterUnits(*m.units, all, removed, nullptr, counters);
}

// The solve of wholeFilter(m, all, removed, labels), with the initial
// environment's summary where it fits: the labels removed are labels of
// units, none of them in the initial environment.
SolveResult solveWhole(const MinimisedEnv& m, const std::vector<uint32_t>& all, const LabelSet& removed,
                       const LabelSet& labels, CheckSolver& solver, InitialSummary& initial) {
    bool fits = m.units && !solver.subtyping && m.units->walksUnchangedOutside(removed);
    if (fits)
        for (const UnitFile& f : m.units->files) fits = fits && !removed.contains(f.label);
    if (fits) {
        std::optional<SolveResult> r = initial.solve(solver, [&](bool appending) {
            const auto use = appending ? UnitSummaryUse::Initial::APPEND : UnitSummaryUse::Initial::CAPTURE;
            return filterUnits(*m.units, all, removed, nullptr, solver.counters, UnitSummaryUse{nullptr, nullptr, use});
        });
        if (r) return std::move(*r);
    }
    return solver.solve(wholeFilter(m, all, removed, labels, solver.counters));
}

std::vector<uint32_t> unitIndices(const MinimisedEnv& m) {
    std::vector<uint32_t> all(m.units ? m.units->units.size() : 0);
    for (uint32_t i = 0; i < all.size(); ++i) all[i] = i;
    return all;
}

}  // namespace

size_t Speculation::RequestHash::operator()(const Request& r) const { return r.hash != 0 ? r.hash : Request::hashOf(r); }

size_t Speculation::Request::hashOf(const Request& r) {
    if (r.firstPass) return LabelSetHash{}(r.removed) * 31 + 7;
    if (r.base < 0) return LabelSetHash{}(r.removed);
    // A step's request has no removed labels: its base and label.
    return size_t((uint64_t(uint32_t(r.base)) << 32 | uint32_t(r.label)) * 0x9e3779b97f4a7c15u);
}

size_t speculationWorkers(int setting) {
    if (setting >= 0) return size_t(setting);
    const long cores = long(usableCores());
    // One core stays with the search itself. Cores that other work keeps
    // busy are left to it, down to half of the others: a helper that waits
    // for a core makes the search wait for its answer, but on a busy machine
    // the helpers still get their share of it. Past about half the cores,
    // more helpers answer no sooner and slow the search's own solves (cores
    // that are threads of one, or that the host shares out, add little
    // throughput: on 15 of them, 9 helpers found each error 10-30% sooner
    // than 14, and finished sooner, with the other helpers of the check
    // beside them).
    const long idle = std::max(cores - 1 - long(busyCores() + 0.5), (cores - 1) / 2);
    return size_t(std::clamp(idle, 0L, std::min(16L, cores / 2 + 2)));
}

Speculation::Speculation(size_t workers, const MinimisedEnv& m, const LabelSet& labels, CheckSolver& solver,
                         std::optional<UnitVerdicts>& verdicts, const std::vector<WorkerPool*>& alongside,
                         SharedTable* outcomes)
    : pool_(workers, [&m, &labels, &solver, &round = round_, &moot = moot_, all = unitIndices(m),
                      initial = std::make_shared<InitialSummary>(), base = std::make_shared<StepBase>(),
                      coldWhole = std::make_shared<size_t>(0),
                      verdicts = &verdicts, outcomes](const std::string& request) -> std::optional<std::string> {
          // In the helper: its own copy of the check.
          solveAsHelper(solver);
          uint32_t asked = 0, number = 0;
          LabelSet removed;
          std::optional<LabelSet> kept;
          bool whole = false, firstPass = false;
          auto beyond = [&] { return number != 0 && moot.test(number); };
          // (A step whose base did not come is passed over: the search solves it.)
          if (!decode(request, asked, removed, kept, *base, whole, firstPass, number) ||
              (asked != round.load() && asked != kGuessRound) || beyond())
              return std::string(1, kPassedOver);
          if (firstPass) {
              std::string answer(1, kKept);
              appendLabels(answer, qx::firstPassKept(m, removed, solver));
              return answer;
          }
          // (Given up once a later round makes it moot: a minimisation's
          // steps may wait behind it.)
          // The declarations' outcomes do not tell the labels of an error,
          // which the search needs of an unsolvable filter: such a filter is
          // solved whole here, sooner than the search would reach it and
          // solve it itself. (Where it lies past the next error, the round
          // moves on at that error and the solve is given up.)
          // Until what the outcomes start from is ready (it is made while
          // the helper has nothing to do), finishing it costs more than a
          // whole solve: the helper's first filters are solved whole.
          if (!kept && !whole && m.units) {
              const bool cold = !*verdicts || !(*verdicts)->warmed();
              if (cold && *coldWhole < kColdWholeSolves) {
                  ++*coldWhole;
              } else {
                  UnitVerdicts& v = UnitVerdicts::ofHelper(*verdicts, *m.units, solver, outcomes);
                  const std::function<bool()> moot = [&] { return round.load() != asked || beyond(); };
                  if (v.solvable(removed, moot) == true) return std::string(1, kSolvable);
                  if (moot()) return std::string(1, kPassedOver);
              }
          }
          // The solve is given up once a later round makes it moot (the
          // search met an error, or a minimisation changed its plan).
          std::optional<SolveResult> solved;
          try {
              std::optional<AbandonedOnRound> watch;
              if (asked != kGuessRound) watch.emplace(solver.settings, round, asked);
              solved = kept ? solveFiltered(m, removed, *kept, solver)
                            : solveWhole(m, all, removed, labels, solver, *initial);
          } catch (const SolveAbandoned&) {
              return std::string(1, kPassedOver);
          }
          const SolveResult& r = *solved;
          if (std::holds_alternative<Solved>(r)) return std::string(1, kSolvable);
          // A minimisation narrows its steps to the labels of the error, and
          // the search minimises the error of a filter without solving it.
          std::string answer(1, kUnsolvable);
          appendLabels(answer, std::get<Unsolvable>(r).error.labels);
          return answer;
      }, /*background=*/true,
      // The declarations' outcomes with nothing removed, which the first
      // filter's answer would wait for, are made while the helper has no
      // step to solve.
      [&m, &solver, verdicts = &verdicts, outcomes](const std::function<bool()>& waiting) {
          if (!m.units) return false;
          solveAsHelper(solver);
          return !UnitVerdicts::ofHelper(*verdicts, *m.units, solver, outcomes).warm(waiting);
      }, alongside),
      baseSent_(pool_.size(), -1),
      outbox_(pool_.size()),
      urgent_(pool_.size(), false),
      guessing_(pool_.size(), false),
      answered_(pool_.size(), false),
      firstPassing_(pool_.size(), false),
      units_(m.units) {}

size_t Speculation::preferredHelper(const LabelSet& removed) const {
    if (pool_.size() == 0) return 0;
    uint32_t largest = UnitTable::kNoUnit;
    if (units_)
        for (int32_t l : removed)
            if (const uint32_t u = units_->ownerOf(l); u != UnitTable::kNoUnit) {
                if (largest == UnitTable::kNoUnit ||
                    units_->units[u].labels.size() > units_->units[largest].labels.size())
                    largest = u;
            }
    LabelHashing h;
    for (int32_t l : removed)
        if (largest == UnitTable::kNoUnit || units_->ownerOf(l) == largest) h.add(l);
    return h.value() % pool_.size();
}

void Speculation::take(std::vector<WorkerPool::Reply> replies) {
    for (WorkerPool::Reply& r : replies) {
        if (r.tag < firstTag_ || r.tag - firstTag_ >= byTag_.size()) continue;
        Entry* at = std::exchange(byTag_[r.tag - firstTag_], nullptr);
        while (!byTag_.empty() && !byTag_.front()) {
            byTag_.pop_front();
            ++firstTag_;
        }
        if (!at) continue;
        const size_t w = at->second.helper;
        answered_[w] = true;
        if (at->second.guess) guessing_[w] = firstPassing_[w] = false;
        if (at->second.dropped) {
            requests_.erase(Request(at->first));  // (a copy: the key goes with the entry)
            continue;
        }
        const std::optional<std::string>& a = r.answer;
        if (a && a->size() == 1 && ((*a)[0] == kSolvable || (*a)[0] == kUnsolvable)) {
            at->second.answer = (*a)[0] == kSolvable ? 1 : 0;
        } else if (a && !a->empty() && ((*a)[0] == kUnsolvable || (*a)[0] == kKept) &&
                   (a->size() - 1) % sizeof(int32_t) == 0) {
            at->second.answer = (*a)[0] == kKept ? 1 : 0;
            at->second.errorLabels = LabelSet::fromLabels(wordsOf(std::string_view(*a).substr(1)));
            if ((*a)[0] == kUnsolvable && at->second.number != 0) haltAt(at->second.number, *at->second.errorLabels);
            // A guessed filter with an error most often holds the next error
            // the search minimises: the helper that met it goes on with the
            // first pass of its minimisation, which the search would make
            // itself only once it gets there.
            if ((*a)[0] == kUnsolvable && at->second.guess && !at->first.firstPass)
                beginFirstPass(w, *at->second.errorLabels);
        } else {
            requests_.erase(Request(at->first));  // (a copy: the key goes with the entry)
        }
    }
}

void Speculation::ask(size_t w) {
    std::vector<Entry*>& batch = outbox_[w];
    urgent_[w] = false;
    if (batch.empty()) return;
    std::vector<std::pair<std::string, size_t>> messages;
    messages.reserve(batch.size());
    const uint32_t round = round_.load();
    const size_t nextTag = firstTag_ + byTag_.size();
    for (const Entry* e : batch) {
        const Request& r = e->first;
        std::string text;
        if (r.firstPass) {
            text = encodeFirstPass(kGuessRound, r.removed);
        } else if (r.base >= 0) {
            text = encodeStep(round, r.base, r.label, baseSent_[w] == r.base ? nullptr : &baseLabels_);
            baseSent_[w] = r.base;
        } else {
            text = encode(e->second.guess ? kGuessRound : round, r.removed, r.whole, e->second.number);
        }
        messages.push_back({std::move(text), nextTag + messages.size()});
    }
    // A helper found gone takes no more: the search solves these itself.
    const bool sent = pool_.send(w, messages);
    for (Entry* e : batch) {
        if (!sent) {
            if (e->second.guess) guessing_[w] = firstPassing_[w] = false;
            requests_.erase(Request(e->first));
            continue;
        }
        e->second.sent = true;
        byTag_.push_back(e);
    }
    batch.clear();
}

void Speculation::guessFilters(const std::vector<LabelSet>& filters) {
    take(pool_.collect());
    for (const LabelSet& c : filters) {
        // The helper with the fewest requests (after a minimisation's pass,
        // whose steps left are moot, most have none).
        std::optional<size_t> to;
        for (size_t w = 0; w < pool_.size(); ++w)
            if (pool_.alive(w) && pool_.started(w) && !guessing_[w] &&
                (!to || pool_.outstanding(w) + outbox_[w].size() < pool_.outstanding(*to) + outbox_[*to].size()))
                to = w;
        if (!to) return;
        Request r{c, -1, 0, true};
        r.hashed();
        auto [at, fresh] = requests_.emplace(std::move(r), Asked{*to, -1, std::nullopt});
        if (!fresh) continue;  // asked for already
        at->second.guess = true;
        at->second.sentAt = std::chrono::steady_clock::now();
        guessing_[*to] = true;
        outbox_[*to].push_back(&*at);
        ask(*to);
    }
}

void Speculation::beginFirstPass(size_t w, const LabelSet& conflict) {
    // (A few at a time: each holds its helper for a pass of many solves.)
    size_t begun = 0;
    for (size_t v = 0; v < pool_.size(); ++v) begun += firstPassing_[v] ? 1 : 0;
    if (begun >= kFirstPasses || !pool_.alive(w)) return;
    Request r = Request::firstPassOf(conflict);
    auto [at, fresh] = requests_.emplace(std::move(r), Asked{w, -1, std::nullopt});
    if (!fresh) return;
    // (Held as a guess, out of the steps and filters, until it answers; the
    // search never waits for it, so no time of asking is kept.)
    at->second.guess = true;
    guessing_[w] = true;
    firstPassing_[w] = true;
    outbox_[w].push_back(&*at);
    ask(w);
}

std::optional<LabelSet> Speculation::firstPassKept(const LabelSet& conflict) {
    Request r = Request::firstPassOf(conflict);
    // (Asked between the search's own steps: the pipes are read only where
    // the pass is still under way, and at most so often.)
    auto at = requests_.find(r);
    if (at == requests_.end()) return std::nullopt;
    if (at->second.answer < 0) {
        const auto now = std::chrono::steady_clock::now();
        if (now - lastCollect_ < kCollectEvery) return std::nullopt;
        lastCollect_ = now;
        take(pool_.collect());
        at = requests_.find(r);
        if (at == requests_.end() || at->second.answer < 0) return std::nullopt;
    }
    std::optional<LabelSet> kept = at->second.answer == 1 ? std::move(at->second.errorLabels) : std::nullopt;
    requests_.erase(at);
    return kept;
}

void Speculation::forgetFirstPass(const LabelSet& conflict) {
    Request r = Request::firstPassOf(conflict);
    auto at = requests_.find(r);
    if (at == requests_.end()) return;
    // (One still under way is dropped when its answer comes.)
    if (at->second.answer >= 0) requests_.erase(at);
    else at->second.dropped = true;
}

std::optional<double> Speculation::guessedFor(const LabelSet& c) { return guessedFor(Request{c}.hashed()); }

std::optional<double> Speculation::guessedFor(const Request& r) {
    // (Asked for every filter the search takes: most of the time no guess
    // is out, and a look-up would hash the filter for nothing.)
    if (std::find(guessing_.begin(), guessing_.end(), true) == guessing_.end()) return std::nullopt;
    auto at = requests_.find(r);
    if (at == requests_.end() || !at->second.guess || at->second.answer >= 0 || !at->second.sent ||
        !pool_.alive(at->second.helper))
        return std::nullopt;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - at->second.sentAt).count();
}

std::optional<SolvesAhead::Outcome> Speculation::filterOutcome(const LabelSet& c, bool wait, double ownSolveMs) {
    Request r{c};
    r.hashed();
    if (const std::optional<double> asked = guessedFor(r); asked && (ownSolveMs < 0 || *asked * 2 >= ownSolveMs)) {
        const int64_t ms = ownSolveMs < 0 ? kGuessWaitMs : int64_t(std::ceil(ownSolveMs));
        return answer(r, true, std::chrono::milliseconds(std::clamp<int64_t>(ms, 1, kGuessWaitMs)));
    }
    return answer(r, wait);
}

void Speculation::dropUnsent() {
    for (size_t w = 0; w < outbox_.size(); ++w) {
        for (const Entry* e : outbox_[w]) requests_.erase(Request(e->first));
        outbox_[w].clear();
        urgent_[w] = false;
    }
}

void Speculation::newRound(int32_t carryFrom) {
    round_.store(round_.load() + 1);
    carried_.clear();
    carryFrom_ = carryFrom;
}

void Speculation::expect(const std::vector<LabelSet>& removed) {
    // The steps expected before are done with or changed.
    newRound(INT32_MAX);
    dropUnsent();
    expected_.clear();
    for (auto it = removed.rbegin(); it != removed.rend(); ++it) expected_.push_back(Request{*it});
    topUp();
}

void Speculation::expectSteps(const LabelSet& base, const std::vector<int32_t>& labels, bool carried) {
    // Steps carried over go on being solved: the round stays, so that the
    // helpers neither give them up nor pass over those sent, and a label
    // whose step is among them is not asked for again.
    // (A step of an earlier round may still be answered, where its helper
    // ended the solve before it saw the round move: only the bases since
    // the round last moved carry.)
    if (carried && carryFrom_ <= base_) {
        for (const Entry* e : byTag_)
            if (e && e->first.base >= carryFrom_ && !e->first.firstPass && e->second.answer < 0 && !e->second.dropped)
                carried_.insert_or_assign(e->first.label, e->first);
    } else {
        newRound(base_ + 1);
    }
    dropUnsent();
    baseLabels_ = base;
    ++base_;
    expected_.clear();
    for (auto it = labels.rbegin(); it != labels.rend(); ++it)
        if (!carried_.count(*it)) expected_.push_back(Request::step(base_, *it));
    topUp();
}

std::optional<SolvesAhead::Outcome> Speculation::stepOutcome(int32_t l, bool wait,
                                                              std::chrono::microseconds longestWait) {
    if (auto c = carried_.find(l); c != carried_.end()) {
        const Request old = c->second;
        carried_.erase(c);
        // Unsolvable under the larger base tells nothing of this one.
        if (requests_.count(old) != 0)
            if (std::optional<Outcome> o = answer(old, wait, longestWait, longestWait.count() >= 0); o && o->solvable)
                return o;
        return std::nullopt;
    }
    return answer(Request::step(base_, l).hashed(), wait, longestWait, longestWait.count() >= 0);
}

std::vector<int32_t> Speculation::answeredSolvable(const std::vector<int32_t>& labels) {
    std::vector<int32_t> out;
    if (base_ < 0) return out;
    take(pool_.collect());
    for (int32_t l : labels)
        if (auto at = requests_.find(Request::step(base_, l).hashed()); at != requests_.end() && at->second.answer == 1)
            out.push_back(l);
    return out;
}

void Speculation::haltAt(uint32_t number, const LabelSet& errorLabels) {
    // (A filter asked for before the last follow() and not met since lies
    // in no order the search is to follow.)
    if (number < firstNumber_ || number >= halt_) return;
    halt_ = number;
    haltLabels_ = errorLabels;
    auto moot = [&](const Entry& e) {
        return e.second.number > number && e.second.answer < 0 && !intersects(e.first.removed, haltLabels_);
    };
    for (size_t w = 0; w < outbox_.size(); ++w)
        std::erase_if(outbox_[w], [&](const Entry* e) {
            if (!moot(*e)) return false;
            requests_.erase(Request(e->first));  // (a copy: the key goes with the entry)
            return true;
        });
    for (const Entry& e : requests_)
        if (e.second.sent && moot(e)) moot_.set(e.second.number);
}

void Speculation::follow(const Enumeration& e) {
    halt_ = UINT32_MAX;
    haltLabels_ = LabelSet();
    firstNumber_ = lastNumber_ + 1;
    ahead_ = e;
    sinceFollow_ = 0;
    freshSinceFollow_ = 0;
    aheadDone_ = e.finished;
    stepOpen_ = false;
    met_.clear();
    if (!kept_.empty()) toSpare(std::move(kept_.back().state));
    kept_.clear();
    taken_ = keptAt_ = given_ = 0;
}

void Speculation::pause() {
    aheadDone_ = true;
    newRound(INT32_MAX);
    dropUnsent();
}

void Speculation::closeStep() {
    if (!stepOpen_) return;
    stepOpen_ = false;
    ahead_.candidates.solved.insert(ahead_.current);
    if (!takeNextFilter(ahead_)) aheadDone_ = true;
    tookStep();
}

void Speculation::tookStep() {
    ++taken_;
    if (aheadDone_) return;
    const CandidateState& c = ahead_.candidates;
    const size_t every = std::max(kLeastKeptEvery, (c.solved.size() + kPendingWeight * c.pending.size()) / kKeptShare);
    if (taken_ - keptAt_ < every) return;
    if (spare_) {
        kept_.push_back({taken_, std::move(*spare_)});
        spare_.reset();
        kept_.back().state = ahead_;
    } else {
        kept_.push_back({taken_, ahead_});
    }
    keptAt_ = taken_;
}

void Speculation::giveState(Enumeration& e) {
    std::swap(e, ahead_);
    stepOpen_ = false;
    aheadDone_ = true;
    met_.clear();
    kept_.clear();
}

void Speculation::catchUp(Enumeration& e) {
    // A state kept after n filters were taken as solvable serves a filter
    // that comes after them, one the search meets after the nth.
    std::optional<size_t> newest;
    for (size_t i = 0; i < kept_.size() && kept_[i].taken < given_; ++i) newest = i;
    if (!newest) return;
    std::swap(e, kept_[*newest].state);
    toSpare(std::move(kept_[*newest].state));
    kept_.erase(kept_.begin(), kept_.begin() + std::ptrdiff_t(*newest) + 1);
}

bool Speculation::foldToFilter(size_t& budget) {
    if (foldKnownErrors(ahead_, budget, passOver_)) return true;
    aheadDone_ = ahead_.finished;
    return false;
}

std::optional<LabelSet> Speculation::nextGuess(size_t& budget) {
    // The filter given to the search alone was solvable.
    closeStep();
    if (aheadDone_ || budget == 0) return std::nullopt;
    --budget;
    if (!foldToFilter(budget)) return std::nullopt;
    LabelSet c = ahead_.current;
    ahead_.candidates.solved.insert(c);
    if (!takeNextFilter(ahead_)) aheadDone_ = true;
    tookStep();
    return c;
}

Speculation::Next Speculation::nextFilter() {
    if (!met_.empty()) {
        LabelSet c = std::move(met_.front());
        met_.pop_front();
        noteGiven();
        return {std::move(c), false};
    }
    // The copy has not got this far: it takes the step now, for the
    // enumeration alone, and stays at the filter until it is known to be
    // solvable (its state there serves the search if it is not).
    closeStep();
    if (ahead_.finished) return {std::nullopt, true};
    aheadDone_ = false;
    size_t budget = kFoldsPerLook;
    if (!foldToFilter(budget)) return {std::nullopt, ahead_.finished};
    stepOpen_ = true;
    noteGiven();
    return {ahead_.current, false};
}

void Speculation::noteGiven() {
    ++given_;
    // The filters to come lie after this one: of the states kept before it,
    // only the newest can serve them.
    while (kept_.size() >= 2 && kept_[1].taken < given_) {
        toSpare(std::move(kept_.front().state));
        kept_.pop_front();
    }
}

void Speculation::topUp() {
    // Far enough ahead: the helpers wait for the search to catch up, and
    // their answers are read when it needs them.
    if (expected_.empty() && met_.size() >= kMostAhead) return;
    // The search calls this for every filter it takes: the pipes are read
    // only every so often, which still finds each helper with requests to
    // go on with (a helper's queue lasts much longer), and answers the
    // search needs sooner are read when it asks for them.
    const auto now = std::chrono::steady_clock::now();
    if (!expected_.empty() || now - lastCollect_ >= kCollectEvery) {
        lastCollect_ = now;
        take(pool_.collect());
    }
    // While the helpers are being started, the ones started so far take a
    // few steps each: the search solves the others itself rather than wait
    // for one helper to work through many of them.
    const size_t depth = pool_.allStarted() ? kDepth : kStartingDepth;
    auto usable = [&](size_t w) { return pool_.alive(w) && pool_.started(w); };
    auto room = [&](size_t w) {
        return usable(w) && !guessing_[w] && pool_.outstanding(w) + outbox_[w].size() < depth;
    };
    // (The copy meets each filter once, and a minimisation expects each
    // step once: a request is new unless it was asked before.)
    auto add = [&](size_t w, Request r, bool urgent, uint32_t number = 0) {
        r.hashed();
        auto [at, fresh] = requests_.emplace(std::move(r), Asked{w, -1, std::nullopt});
        // (One asked for before keeps its helper, and takes its place in
        // the copy's order now; a number's bit is cleared before it goes out.)
        if (number != 0) moot_.clear(number);
        at->second.number = number;
        if (!fresh) return;
        outbox_[w].push_back(&*at);
        if (urgent) urgent_[w] = true;
    };
    // A minimisation's steps go one to each helper in turn: the search
    // takes them in order, and each costs a solve of its own, so that
    // neighbouring steps are best solved side by side.
    for (bool any = true; any && !expected_.empty();) {
        any = false;
        for (size_t w = 0; w < pool_.size() && !expected_.empty(); ++w) {
            if (!room(w)) continue;
            add(w, std::move(expected_.back()), true);
            expected_.pop_back();
            any = true;
        }
    }
    // Each of the copy's filters goes to its preferred helper, or where that
    // one is full to the one that holds the fewest. The copy's steps per
    // call: it may pass over many filters already answered or folded, and
    // the search has its own work to do.
    // (The helpers with room are counted, so that the one with the fewest
    // is looked for only when it is needed.)
    size_t budget = met_.size() >= kFarAhead ? kStepsFarAhead : kStepsPerTopUp;
    auto load = [&](size_t w) { return pool_.outstanding(w) + outbox_[w].size(); };
    size_t withRoom = 0;
    for (size_t w = 0; w < pool_.size(); ++w) withRoom += room(w) ? 1 : 0;
    while (withRoom > 0 && expected_.empty() && met_.size() < kMostAhead) {
        std::optional<LabelSet> c = nextGuess(budget);
        if (!c) break;
        if (halt_ != UINT32_MAX && !intersects(*c, haltLabels_)) {
            met_.push_back(std::move(*c));
            continue;
        }
        // The first filters after an error are solved whole, each by the
        // helper that holds the fewest.
        const bool whole = sinceFollow_ < kWholeAfterError;
        ++sinceFollow_;
        // The first ones not guessed during the minimisation go to the
        // helper that holds the fewest too (answered by the declarations'
        // outcomes as before): the search needs them as soon as the guessed
        // ones, and two of them at one preferred helper queue one behind the
        // other while other helpers have nothing to do.
        // (Looked up only while such ones are still to come: the copy meets
        // tens of thousands of filters a second in a long walk.)
        bool spread = false;
        if (freshSinceFollow_ < kWholeAfterError && requests_.count(Request{*c}.hashed()) == 0) {
            spread = true;
            ++freshSinceFollow_;
        }
        size_t w = preferredHelper(*c);
        if (whole || spread || !room(w)) {
            for (size_t v = 0; v < pool_.size(); ++v)
                if (room(v) && (!room(w) || load(v) < load(w))) w = v;
        }
        met_.push_back(*c);
        add(w, Request{std::move(*c), -1, 0, whole}, whole, ++lastNumber_);
        if (!room(w)) --withRoom;
    }
    const bool soon = met_.size() < kBatchedLead;
    for (size_t w = 0; w < pool_.size(); ++w)
        if (soon || urgent_[w] || !pool_.allStarted() || outbox_[w].size() >= kBatch) ask(w);
}

std::optional<SolvesAhead::Outcome> Speculation::answer(const Request& r, bool wait,
                                                        std::chrono::microseconds longestWait, bool answeringOnly) {
    // A helper that gets no core for a while must not hold the search up:
    // past this, the search solves the filter itself (and the helper's
    // answer is dropped when it comes).
    std::optional<std::chrono::steady_clock::time_point> giveUp;
    for (bool collected = false;; collected = true) {
        auto at = requests_.find(r);
        if (at == requests_.end()) {
            // Never asked for: the search solves it itself, and the ones
            // expected before it are done with. Helpers started since take
            // the rest.
            // (Asked in order, it lies at the back, where the next one is.)
            if (auto e = std::find(expected_.rbegin(), expected_.rend(), r); e != expected_.rend())
                expected_.erase(std::prev(e.base()), expected_.end());
            if (!pool_.allStarted() || !expected_.empty()) topUp();
            return std::nullopt;
        }
        at->second.dropped = false;  // asked for again
        if (at->second.answer >= 0) {
            Outcome o{at->second.answer == 1, std::move(at->second.errorLabels)};
            requests_.erase(at);  // the search asks for each one once
            // The helpers that answered take the next expected steps: where
            // every answer has come before the search asks, nothing else
            // would give them more, and the search would solve the rest of a
            // long minimisation alone.
            if (!expected_.empty()) topUp();
            return o;
        }
        if (!at->second.sent) {
            ask(at->second.helper);
            continue;
        }
        // Most answers have come before the search asks: the pipes are
        // read only for one that has not.
        if (!collected) {
            take(pool_.collect());
            continue;
        }
        const size_t w = at->second.helper;
        const auto now = std::chrono::steady_clock::now();
        if (!giveUp) giveUp = now + (longestWait.count() >= 0 ? longestWait : kLongestWait);
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(*giveUp - now);
        if (!wait || !pool_.alive(w) || left.count() <= 0 || (answeringOnly && !answered_[w])) {
            at->second.dropped = true;
            return std::nullopt;
        }
        take(pool_.next(w, left));
        topUp();
    }
}

}  // namespace qx
