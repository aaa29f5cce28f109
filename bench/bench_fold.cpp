// The error enumeration's bookkeeping alone, as it runs between two errors
// found far apart: the look-ahead takes filter after filter, folds the
// newest found error that misses it (foldLabelSets), or takes it as
// solvable, until a filter misses an error not found yet. No solve is run:
// the errors are given, as the labels of the errors the search finds in a
// corpus file, in the order it finds them (bench/corpus/fold/*.labels, one
// error a line, written by a build of the search that printed them), and
// an error counts as found when the walk first reaches a filter that misses
// it. Between the two errors of those files that lie a second apart, this
// bookkeeping is nearly all the search's time.
// Prints, per file, the filters taken per millisecond (best of three), the
// folds among them and the errors met. It only reports: no figure is
// judged.
//
// usage: bench_fold [--smoke]
#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "slicer/candidates.h"
#include "smoke.h"

namespace {

using namespace qx;
using Clock = std::chrono::steady_clock;

std::vector<LabelSet> readErrors(const std::filesystem::path& file) {
    std::vector<LabelSet> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::vector<int32_t> ls;
        for (int32_t l; words >> l;) ls.push_back(l);
        if (!ls.empty()) out.push_back(LabelSet::fromLabels(std::move(ls)));
    }
    return out;
}

struct Run {
    double ms = 0;
    size_t steps = 0, folds = 0, met = 0;
};

Run walk(const std::vector<LabelSet>& errors, size_t most) {
    // Which errors hold a label, as the enumeration's index of found errors
    // keeps it (the first 64 errors).
    const size_t n = std::min<size_t>(errors.size(), 64);
    std::unordered_map<int32_t, uint64_t> holders;
    for (size_t i = 0; i < n; ++i)
        for (int32_t l : errors[i]) holders[l] |= uint64_t(1) << i;
    const uint64_t all = n == 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1;
    CandidateState state;
    state.pending = PendingFilters{LabelSet()};
    uint64_t found = 0;
    Run r;
    const auto t0 = Clock::now();
    for (; r.steps < most && !state.pending.empty(); ++r.steps) {
        const LabelSet filter = state.pending.popFront();
        uint64_t hit = 0;
        for (int32_t l : filter)
            if (auto it = holders.find(l); it != holders.end()) hit |= it->second;
        // The newest found error the filter misses, else the first one not
        // found yet, else none: solvable.
        if (const uint64_t known = found & ~hit) {
            state = foldLabelSets(errors[size_t(63 - std::countl_zero(known))], filter, std::move(state));
            ++r.folds;
        } else if (const uint64_t fresh = all & ~found & ~hit) {
            const size_t i = size_t(std::countr_zero(fresh));
            found |= uint64_t(1) << i;
            ++r.met;
            state = foldLabelSets(errors[i], filter, std::move(state));
        } else {
            state.solved.insert(filter);
        }
    }
    r.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    qx::bench::takeSmokeOption(argc, argv);
    const size_t steps = size_t(qx::bench::sized(400000, 2000));
    std::vector<std::filesystem::path> files;
    std::error_code unreadable;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(QX_CORPUS_DIR) / "fold", unreadable))
        if (entry.path().extension() == ".labels") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "bench_fold: no .labels file in %s/fold\n", QX_CORPUS_DIR);
        return 1;
    }
    std::printf("%-32s %12s %10s %8s %6s\n", "errors of", "filters/ms", "filters", "folds", "met");
    for (const auto& file : files) {
        const std::vector<LabelSet> errors = readErrors(file);
        Run best;
        for (int round = 0; round < (qx::bench::smokeRun() ? 1 : 3); ++round) {
            const Run r = walk(errors, steps);
            if (round == 0 || r.ms < best.ms) best = r;
        }
        std::printf("%-32s %12.1f %10zu %8zu %6zu\n", file.stem().c_str(),
                    double(best.steps) / std::max(best.ms, 1e-3), best.steps, best.folds, best.met);
    }
    return 0;
}
