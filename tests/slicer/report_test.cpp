// Console reports, slice files, the report step of the enumeration and its
// candidate filters, and the dump of a failed minimisation.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "../syntax/tree_helpers.h"
#include "base/failures.h"
#include "platform/files.h"
#include "slicer/lisp_slice.h"
#include "slicer/report.h"
#include "slicer/slice.h"
#include "slicer_helpers.h"

namespace qx {
namespace {

using test::CapturedOut;
namespace fs = std::filesystem;

const std::string kHole = "\xE2\x9F\xA8..\xE2\x9F\xA9";
const std::string kOpen = "\xE2\x9F\xA8..";
const std::string kClose = "..\xE2\x9F\xA9";

LabelSet L(std::vector<int32_t> v) { return LabelSet::fromLabels(std::move(v)); }

class Reports : public ::testing::Test {
protected:
    void SetUp() override {
        prog = test::parseText(dir, "p.vrx", "let y = f 1 ;;\n");
        ASSERT_TRUE(prog);
        // The label of f: ID_VID leaves are numbered first.
        f = prog->children.at(0)->children.at(0)->children.at(0)->children.at(2)->children.at(0)
                ->children.at(0)->children.at(0);
        ASSERT_EQ(f->value, "f");
        record = buildError(prog, ErrorRecord{0, nullptr, {}, ek::FREEID{"f"}, L({f->label})}, ids);
    }
    test::ScratchDir dir;
    Counter ids{1};
    TermP prog, f;
    ErrorRecord record;
};

TEST_F(Reports, ConsoleReport) {
    CapturedOut out;
    printError(15, record, prog, out.stream());
    printError(0, record, prog, out.stream());
    printError(std::nullopt, record, prog, out.stream());
    const std::string body = "kind:  f is a free identifier\nslice: " + kOpen + "f" + kClose + "\n\n";
    EXPECT_EQ(out.text(), "[ERROR(15ms)]\n" + body + "[ERROR(0ms)]\n" + body + "[ERROR]\n" + body);
}

TEST_F(Reports, EmptyProgramNodeStandsForTheSliceOfTheLabels) {
    CapturedOut out;
    ErrorRecord r = record;
    r.slice = mk_term(PROG_P, 5, "", {}, {}, {});
    printError(std::nullopt, r, prog, out.stream());
    EXPECT_EQ(out.text(), "[ERROR]\nkind:  f is a free identifier\nslice: " + kOpen + "f" + kClose +
                              "\n\n");
    // A program node with children is printed as it is.
    CapturedOut out2;
    r.slice = mk_term(PROG_P, 5, "", {}, {}, {mk_term(FILE_F, 6, "x", {}, {}, {})});
    printError(std::nullopt, r, prog, out2.stream());
    EXPECT_EQ(out2.text(), "[ERROR]\nkind:  f is a free identifier\nslice: \n\n\n");
}

TEST_F(Reports, SliceFilesAreNumberedPerCheck) {
    CapturedOut out;
    ReportState state{1, dir.file("res")};
    reportErrorRecord(3, record, prog, state, out.stream());
    reportErrorRecord(4, record, prog, state, out.stream());
    EXPECT_EQ(state.sliceCounter, 3);
    EXPECT_EQ(test::readFile(dir.file("res-1.el")), sliceFileText(record, out.stream()));
    EXPECT_TRUE(fs::exists(dir.file("res-2.el")));
    // A new check starts again at 1 and replaces the file.
    ErrorRecord other = record;
    other.id = 40;
    state.sliceCounter = 1;
    reportErrorRecord(5, other, prog, state, out.stream());
    EXPECT_EQ(test::readFile(dir.file("res-1.el")), sliceFileText(other, out.stream()));
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

TEST_F(Reports, WithoutBaseNameNoFileButTheNumberAdvances) {
    CapturedOut out;
    ReportState state{1, ""};
    reportErrorRecord(std::nullopt, record, prog, state, out.stream());
    EXPECT_EQ(state.sliceCounter, 2);
    EXPECT_EQ(out.text().substr(0, 8), "[ERROR]\n");
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) files += e.path().extension() != ".vrx";
    EXPECT_EQ(files, 0u);
}

TEST_F(Reports, MissingDirectoryFailsAfterTheConsoleReport) {
    CapturedOut out;
    ReportState state{1, dir.file("nodir/res")};
    EXPECT_THROW(reportErrorRecord(std::nullopt, record, prog, state, out.stream()),
                 OutputFileFailure);
    EXPECT_EQ(out.text().substr(0, 8), "[ERROR]\n");
    EXPECT_EQ(state.sliceCounter, 2);
    // The slice number cannot wrap.
    ReportState last{INT32_MAX, ""};
    EXPECT_THROW(reportErrorRecord(std::nullopt, record, prog, last, out.stream()), Overflow);
}

TEST(FoldLabelSets, NewCandidates) {
    CandidateState s = foldLabelSets(L({0, 5}), L({}), {});
    EXPECT_TRUE(s.solved.empty());
    EXPECT_EQ(s.pending, (std::deque<LabelSet>{L({5})}));
    // The smallest added label ends up first.
    s = foldLabelSets(L({2, 4}), L({1}), {});
    EXPECT_EQ(s.pending, (std::deque<LabelSet>{L({1, 2}), L({1, 4})}));
    s = foldLabelSets(L({3, 7, 9}), L({}), {{}, {L({20})}});
    EXPECT_EQ(s.pending, (std::deque<LabelSet>{L({3}), L({7}), L({9}), L({20})}));
    // Proper supersets of a new candidate leave the pending list.
    s = foldLabelSets(L({2}), L({1}), {{}, {L({1, 2, 4}), L({6})}});
    EXPECT_EQ(s.pending, (std::deque<LabelSet>{L({1, 2}), L({6})}));
    // Only label 0: nothing changes.
    CandidateState given{{L({8})}, {L({9})}};
    s = foldLabelSets(L({0}), L({1}), given);
    EXPECT_EQ(s.pending, given.pending);
    EXPECT_EQ(s.solved, given.solved);
}

TEST(FoldLabelSets, CoveredCandidatesAreNotMade) {
    for (LabelSet covering : {L({1, 2}), L({1}), L({2}), L({})}) {
        CandidateState pending = foldLabelSets(L({2}), L({1}), {{}, {covering}});
        EXPECT_EQ(pending.pending, (std::deque<LabelSet>{covering}));
        CandidateState solved = foldLabelSets(L({2}), L({1}), {{covering}, {}});
        EXPECT_TRUE(solved.pending.empty());
    }
}

// The solved filters answer "is one of you a subset of this candidate" as
// a plain scan of them does, on random families over a few labels (so that
// subsets are common), the empty set among them or not.
// (Every fourth round, labels on both sides of the largest one the walks
// mark: those past it are searched for.)
TEST(FoldLabelSets, SolvedFiltersFindTheirSubsetsAsAScanDoes) {
    std::mt19937 rng(7);
    int32_t base = 0;
    auto randomSet = [&](size_t most) {
        std::vector<int32_t> v;
        const size_t n = rng() % (most + 1);
        for (size_t i = 0; i < n; ++i) v.push_back(base + int32_t(1 + rng() % 12));
        return L(std::move(v));
    };
    for (int round = 0; round < 200; ++round) {
        base = round % 4 == 3 ? (int32_t(1) << 24) - 6 : 0;
        SolvedSets solved;
        std::set<LabelSet> plain;
        const size_t members = rng() % 30;
        for (size_t i = 0; i < members; ++i) {
            LabelSet s = randomSet(round % 2 ? 6 : 3);
            solved.insert(s);
            plain.insert(s);
        }
        ASSERT_EQ(solved.size(), plain.size());
        EXPECT_EQ(solved.members(), std::vector<LabelSet>(plain.begin(), plain.end()));
        for (int q = 0; q < 50; ++q) {
            const LabelSet c = randomSet(8);
            const bool scan = std::any_of(plain.begin(), plain.end(), [&](const LabelSet& s) { return s.isSubsetOf(c); });
            EXPECT_EQ(solved.holdsSubsetOf(c), scan);
            // The labels outside c that a member with no other label outside c holds.
            std::vector<int32_t> completing;
            // (Asked for labels 1-12 but 5.)
            std::vector<int32_t> wanted;
            for (int32_t l = 1; l <= 12; ++l)
                if (l != 5) wanted.push_back(base + l);
            solved.labelsCompleting(c.toVector(), wanted, completing);
            // The same walk tells whether a member lies inside c; asked for
            // a label besides that no member holds, it never ends early.
            std::vector<int32_t> unused;
            std::vector<int32_t> wantedAndMore = wanted;
            wantedAndMore.push_back(base + 13);
            bool inside = false;
            solved.labelsCompleting(c.toVector(), wantedAndMore, unused, &inside);
            EXPECT_EQ(inside, scan) << "round " << round;
            std::sort(completing.begin(), completing.end());
            completing.erase(std::unique(completing.begin(), completing.end()), completing.end());
            std::vector<int32_t> byScan;
            for (int32_t l : wanted)
                if (!c.contains(l) && std::any_of(plain.begin(), plain.end(), [&](const LabelSet& s) {
                        return s.contains(l) && s.isSubsetOf(c.with(l));
                    }))
                    byScan.push_back(l);
            EXPECT_EQ(completing, byScan) << "round " << round;
        }
    }
}

// The pending filters as a plain list, folded by scanning it: what the
// indexed list must agree with.
struct PlainCandidates {
    std::vector<LabelSet> solved;
    std::deque<LabelSet> pending;

    void fold(const LabelSet& labels, const LabelSet& current) {
        const std::deque<LabelSet> given = pending;
        std::vector<int32_t> ls = labels.toVector();
        for (auto it = ls.rbegin(); it != ls.rend(); ++it) {
            if (*it == 0) continue;
            LabelSet c = current.with(*it);
            auto sub = [&](const LabelSet& s) { return s.isSubsetOf(c); };
            if (std::any_of(given.begin(), given.end(), sub) || std::any_of(solved.begin(), solved.end(), sub))
                continue;
            std::deque<LabelSet> next;
            for (LabelSet& p : pending)
                if (!(p.size() > c.size() && c.isSubsetOf(p))) next.push_back(std::move(p));
            next.push_front(std::move(c));
            pending = std::move(next);
        }
    }
};

// Random runs of the enumeration's bookkeeping over a few labels (so that
// subsets and supersets are common), labels of the filter itself among the
// folded ones at times: the indexed list keeps the same filters in the same
// order as the plain one. (Every fourth round, labels on both sides of the
// largest one the fold marks: those past it are sorted instead.)
TEST(FoldLabelSets, IndexedPendingListAgreesWithAScan) {
    std::mt19937 rng(11);
    int32_t base = 0;
    auto randomSet = [&](size_t most) {
        std::vector<int32_t> v;
        const size_t n = rng() % (most + 1);
        for (size_t i = 0; i < n; ++i) v.push_back(base + int32_t(rng() % 14));
        return L(std::move(v));
    };
    for (int round = 0; round < 300; ++round) {
        base = round % 4 == 3 ? (int32_t(1) << 24) - 7 : 0;
        CandidateState indexed;
        PlainCandidates plain;
        LabelSet current;
        for (int step = 0; step < 60; ++step) {
            const unsigned what = rng() % 5;
            if (what == 4) {
                // A copy, made afresh from the filters pending, goes on as
                // the list itself would.
                const CandidateState copy = indexed;
                indexed = copy;
            } else if (what == 0 && !plain.pending.empty()) {
                ASSERT_FALSE(indexed.pending.empty());
                current = indexed.pending.popFront();
                ASSERT_EQ(current, plain.pending.front());
                plain.pending.pop_front();
            } else if (what == 1) {
                indexed.solved.insert(current);
                plain.solved.push_back(current);
            } else {
                const LabelSet labels = randomSet(round % 3 == 0 ? 2 : 5);
                indexed = foldLabelSets(labels, current, std::move(indexed));
                plain.fold(labels, current);
            }
            ASSERT_EQ(indexed.pending, plain.pending) << "round " << round << " step " << step;
            ASSERT_EQ(indexed.pending.size(), plain.pending.size());
            // The trie, which drops the paths of the filters that left it,
            // still finds each pending subset.
            const LabelSet c = randomSet(6);
            EXPECT_EQ(indexed.pending.holdsSubsetOf(c),
                      std::any_of(plain.pending.begin(), plain.pending.end(),
                                  [&](const LabelSet& p) { return p.isSubsetOf(c); }))
                << "round " << round << " step " << step;
        }
    }
}

// The labels that complete a filter pending before a change to a subset
// of a candidate with one more label, asked in the middle of the change
// (some filters dropped, some added, not yet settled): what a scan of the
// filters pending before the change finds, with few filters and many.
TEST(FoldLabelSets, LabelsCompletingAPendingFilterAgreeWithAScan) {
    std::mt19937 rng(5);
    for (int round = 0; round < 40; ++round) {
        PendingFilters pending;
        std::vector<LabelSet> before;
        const size_t n = round % 2 ? 300 : 20;
        for (size_t i = 0; i < n; ++i) {
            std::vector<int32_t> v{7};
            for (unsigned k = rng() % 4; k > 0; --k) v.push_back(int32_t(rng() % 30));
            LabelSet s = L(std::move(v));
            if (std::find(before.begin(), before.end(), s) != before.end()) continue;
            before.push_back(s);
            pending.pushFront(std::move(s));
        }
        pending.settle();
        // A change: supersets of a new filter dropped, the new one added.
        const LabelSet added = L({7, int32_t(rng() % 30)});
        pending.dropProperSupersetsOf(added);
        pending.pushFront(added);
        // (A copy made in the middle of the change answers as the list.)
        const PendingFilters copy = pending;
        for (int q = 0; q < 60; ++q) {
            std::vector<int32_t> v{7};
            for (unsigned k = rng() % 8; k > 0; --k) v.push_back(int32_t(rng() % 30));
            const LabelSet c = L(std::move(v));
            std::vector<int32_t> completing;
            std::vector<int32_t> wanted;
            for (int32_t l = 0; l < 30; ++l) wanted.push_back(l);
            (q % 2 ? copy : pending).labelsCompleting(c.toVector(), wanted, completing);
            std::sort(completing.begin(), completing.end());
            completing.erase(std::unique(completing.begin(), completing.end()), completing.end());
            std::vector<int32_t> byScan;
            for (int32_t l = 0; l < 30; ++l)
                if (!c.contains(l) && std::any_of(before.begin(), before.end(), [&](const LabelSet& s) {
                        return s.contains(l) && s.isSubsetOf(c.with(l));
                    }))
                    byScan.push_back(l);
            EXPECT_EQ(completing, byScan) << "round " << round;
        }
        pending.settle();
        PendingFilters settled = copy;
        settled.settle();
        EXPECT_EQ(settled, pending);
    }
}

// The list grows to hundreds of filters, shrinks to a few and grows again
// (its trie dropping the paths of the filters that leave it and making new
// ones), with changes (drops of supersets, additions) under way at some
// questions: it answers every question as a scan of the filters pending
// before the change does, and keeps the plain list's order.
TEST(FoldLabelSets, PendingFiltersAnswerAlikeAsTheyGrowAndShrink) {
    std::mt19937 rng(23);
    auto randomSet = [&](size_t least, size_t most) {
        std::vector<int32_t> v;
        const size_t n = least + rng() % (most - least + 1);
        for (size_t i = 0; i < n; ++i) v.push_back(int32_t(rng() % 48));
        return L(std::move(v));
    };
    PendingFilters pending;
    std::deque<LabelSet> plain;
    auto check = [&](const std::deque<LabelSet>& before, const PendingFilters& list, const char* when) {
        for (int q = 0; q < 20; ++q) {
            const LabelSet c = randomSet(0, 7);
            auto sub = [&](const LabelSet& p) { return p.isSubsetOf(c); };
            EXPECT_EQ(list.holdsSubsetOf(c), std::any_of(before.begin(), before.end(), sub)) << when;
            std::vector<int32_t> wanted;
            for (int32_t l = 0; l < 88; l += 1 + int32_t(rng() % 3)) wanted.push_back(l);
            std::vector<int32_t> completing;
            bool inside = false;
            list.labelsCompleting(c.toVector(), wanted, completing, &inside);
            std::vector<int32_t> byScan;
            for (int32_t l : wanted)
                if (!c.contains(l) && std::any_of(before.begin(), before.end(), [&](const LabelSet& p) {
                        return p.contains(l) && p.isSubsetOf(c.with(l));
                    }))
                    byScan.push_back(l);
            const bool insideByScan = std::any_of(before.begin(), before.end(), sub);
            // (A walk may end once every label is found, before it meets a
            // filter inside.)
            if (completing.size() < wanted.size()) {
                EXPECT_EQ(inside, insideByScan) << when;
            }
            if (!inside) {
                std::sort(completing.begin(), completing.end());
                EXPECT_EQ(completing, byScan) << when;
            }
        }
    };
    // Sizes to reach in turn: hundreds, a few, hundreds again, and so on.
    for (size_t target : {400u, 5u, 300u, 40u, 0u, 280u}) {
        for (int guard = 0; guard < 4000 && plain.size() != target; ++guard) {
            if (plain.size() > target) {
                ASSERT_EQ(pending.popFront(), plain.front());
                plain.pop_front();
                continue;
            }
            // A change of a few steps, questions asked in its middle.
            const std::deque<LabelSet> before = plain;
            for (int k = 0; k < 3; ++k) {
                const LabelSet c = randomSet(1, 5);
                if (std::find(plain.begin(), plain.end(), c) != plain.end()) continue;
                pending.dropProperSupersetsOf(c);
                std::deque<LabelSet> next;
                for (LabelSet& p : plain)
                    if (!(p.size() > c.size() && c.isSubsetOf(p))) next.push_back(std::move(p));
                plain = std::move(next);
                pending.pushFront(c);
                plain.push_front(c);
            }
            if (guard % 16 == 0) {
                check(before, pending, "during a change");
                const PendingFilters copy = pending;
                check(before, copy, "a copy during a change");
            }
            pending.settle();
        }
        ASSERT_EQ(plain.size(), target);
        ASSERT_EQ(pending, plain);
        ASSERT_EQ(pending.size(), plain.size());
        check(plain, pending, "settled");
        const PendingFilters copy = pending;
        check(plain, copy, "a settled copy");
    }
}

TEST_F(Reports, ReportStepMovesToTheNextFilter) {
    CapturedOut out;
    ReportState state{1, ""};
    Enumeration e;
    e.current = L({});
    ErrorRecord r = record;
    r.labels = L({0, 3, 7});
    EXPECT_TRUE(reportFoundError(2, r, prog, state, e, out.stream()));
    EXPECT_EQ(e.current, L({3}));
    EXPECT_EQ(e.candidates.pending, (std::deque<LabelSet>{L({7})}));
    ASSERT_EQ(e.found.size(), 1u);
    EXPECT_EQ(state.sliceCounter, 2);
    // An error adding nothing new under the last filter completes the enumeration.
    e.candidates.pending.clear();
    ErrorRecord second = r;
    second.labels = L({0});
    EXPECT_FALSE(reportFoundError(3, second, prog, state, e, out.stream()));
    EXPECT_TRUE(e.finished);
    ASSERT_EQ(e.found.size(), 2u);
    EXPECT_EQ(e.found.front().labels, L({0}));  // newest first
    EXPECT_EQ(out.text().substr(0, 13), "[ERROR(2ms)]\n");
}

// The newest found error that no label of the filter hits, as a scan of
// the errors finds it: with the index the report step keeps (past its 64
// newest errors as well), and with errors added since it was made.
TEST_F(Reports, ErrorUnderFilterIsTheNewestTheFilterMisses) {
    CapturedOut out;
    ReportState state{1, ""};
    Enumeration e;
    std::mt19937 rng(7);
    auto scan = [&]() -> const ErrorRecord* {
        for (const ErrorRecord& r : e.found)
            if (!intersects(r.labels, e.current)) return &r;
        return nullptr;
    };
    auto check = [&] {
        for (int k = 0; k < 200; ++k) {
            std::vector<int32_t> filter;
            for (int j = int(rng() % 6); j > 0; --j) filter.push_back(int32_t(1 + rng() % 120));
            e.current = L(filter);
            ASSERT_EQ(errorUnderFilter(e), scan()) << k;
        }
    };
    for (int n = 0; n < 70; ++n) {
        ErrorRecord r = record;
        std::vector<int32_t> labels{0};
        for (int j = 0; j < 4; ++j) labels.push_back(int32_t(1 + rng() % 120));
        r.labels = L(labels);
        e.current = L({});
        e.candidates = CandidateState{};
        reportFoundError(uint64_t(n), r, prog, state, e, out.stream());
        if (n == 3 || n == 63 || n == 64 || n == 69) check();
    }
    // Errors pushed by hand since the index was made are looked at too.
    ErrorRecord late = record;
    late.labels = L({0, 500});
    e.found.push_front(late);
    check();
    e.current = L({1, 2, 3});
    EXPECT_EQ(errorUnderFilter(e), &e.found.front());
}

// Two found errors, {3,4} the newer: from the empty filter the enumeration
// meets {1,3}, {2,3}, {1,4}, {2,4} when each is solvable; advanceTo stops at
// each one with the state that stepping there by hand leaves.
TEST(AdvanceTo, StopsAtEachFilterTheEnumerationMeets) {
    Enumeration start;
    start.current = L({});
    for (auto labels : {L({0, 3, 4}), L({0, 1, 2})}) {
        ErrorRecord r{0, nullptr, {}, ek::FREEID{"x"}, labels};
        start.found.push_back(r);
    }
    Enumeration byHand = start;
    std::vector<LabelSet> met;
    for (;;) {
        size_t budget = SIZE_MAX;
        if (!foldKnownErrors(byHand, budget)) break;
        Enumeration e = start;
        EXPECT_TRUE(advanceTo(e, byHand.current, [] { return true; }));
        EXPECT_EQ(e.current, byHand.current);
        EXPECT_EQ(e.candidates.pending, byHand.candidates.pending);
        EXPECT_EQ(e.candidates.solved, byHand.candidates.solved);
        met.push_back(byHand.current);
        byHand.candidates.solved.insert(byHand.current);
        if (!takeNextFilter(byHand)) break;
    }
    EXPECT_EQ(met, (std::vector<LabelSet>{L({1, 3}), L({2, 3}), L({1, 4}), L({2, 4})}));
    EXPECT_TRUE(byHand.finished);
    // A budget of folds runs out before the first filter is met.
    Enumeration e = start;
    size_t budget = 1;
    EXPECT_FALSE(foldKnownErrors(e, budget));
    EXPECT_FALSE(e.finished);
    // A filter the enumeration never meets.
    Enumeration lost = start;
    EXPECT_THROW(advanceTo(lost, L({1, 2}), [] { return true; }), Impossible);
}

// A filter passed over that holds no found error is solvable: it counts as
// solved, as the search's solve of it would make it. One that holds a
// found error is passed over without its fold, and is not solved.
TEST(FoldKnownErrors, AFilterPassedOverThatHoldsNoErrorCountsAsSolved) {
    Enumeration start;
    start.current = L({});
    for (auto labels : {L({0, 3, 4}), L({0, 1, 2})}) start.found.push_back(ErrorRecord{0, nullptr, {}, ek::FREEID{"x"}, labels});
    // By hand: {1,3} taken as solvable, then the next filter met.
    Enumeration byHand = start;
    size_t budget = SIZE_MAX;
    ASSERT_TRUE(foldKnownErrors(byHand, budget));
    ASSERT_EQ(byHand.current, L({1, 3}));
    byHand.candidates.solved.insert(byHand.current);
    ASSERT_TRUE(takeNextFilter(byHand));
    ASSERT_TRUE(foldKnownErrors(byHand, budget));

    const PassOver overSolvable = [](const LabelSet& f) { return f == L({1, 3}); };
    Enumeration e = start;
    ASSERT_TRUE(foldKnownErrors(e, budget, &overSolvable));
    EXPECT_EQ(e.current, L({2, 3}));
    EXPECT_EQ(e.current, byHand.current);
    EXPECT_EQ(e.candidates.pending, byHand.candidates.pending);
    EXPECT_EQ(e.candidates.solved, byHand.candidates.solved);

    // {3} holds the error {1,2}: passed over, it makes neither {1,3} nor
    // {2,3}, and nothing counts as solved.
    const PassOver overFold = [](const LabelSet& f) { return f == L({3}); };
    Enumeration f = start;
    ASSERT_TRUE(foldKnownErrors(f, budget, &overFold));
    EXPECT_EQ(f.current, L({1, 4}));
    EXPECT_TRUE(f.candidates.solved.empty());
}

// A long way to the filter (three errors of twenty labels: 8,000 filters,
// or a long run of folds) stops once the time is up, and is walked whole
// while it is not.
TEST(AdvanceTo, StopsWhenTheTimeIsUp) {
    Enumeration start;
    start.current = L({});
    for (int32_t from : {41, 21, 1}) {
        std::vector<int32_t> labels{0};
        for (int32_t l = from; l < from + 20; ++l) labels.push_back(l);
        start.found.push_back(ErrorRecord{0, nullptr, {}, ek::FREEID{"x"}, L(labels)});
    }
    Enumeration byHand = start;
    LabelSet last;
    size_t met = 0;
    for (size_t budget = SIZE_MAX; foldKnownErrors(byHand, budget);) {
        ++met;
        last = byHand.current;
        byHand.candidates.solved.insert(byHand.current);
        if (!takeNextFilter(byHand)) break;
    }
    EXPECT_EQ(met, 8000u);
    Enumeration late = start;
    EXPECT_FALSE(advanceTo(late, last, [] { return false; }));
    Enumeration e = start;
    EXPECT_TRUE(advanceTo(e, last, [] { return true; }));
    EXPECT_EQ(e.current, last);

    // A way made of folds alone: errors {0,k} for k = 1..300, each met
    // under the filter of the ones before it, lead to the filter {1..300}
    // without one filter taken as solvable between.
    Enumeration folds;
    folds.current = L({});
    std::vector<int32_t> all;
    for (int32_t k = 300; k >= 1; --k) {
        folds.found.push_back(ErrorRecord{0, nullptr, {}, ek::FREEID{"x"}, L({0, k})});
        all.push_back(k);
    }
    Enumeration foldsLate = folds;
    EXPECT_FALSE(advanceTo(foldsLate, L(all), [] { return false; }));
    EXPECT_TRUE(advanceTo(folds, L(all), [] { return true; }));
    EXPECT_EQ(folds.current, L(all));
}

TEST_F(Reports, FailedMinimisationDump) {
    CapturedOut out;
    FailedMinimisation m{prog,
                         ek::CTYVARCLASH{{"x", 12}, {"y", 30}},
                         L({f->label}),
                         mk_term(PROG_P, 9, "", {}, {}, {}),
                         L({}),
                         L({}),
                         "[]",
                         "ENVNUL"};
    EXPECT_EQ(test::impossibleText([&] { dumpFailedMinimisation(m, out.stream()); }),
              "The error should be an error after minimisation");
    const std::string hole = toString_term(*sliceTree(L({}), prog));
    const std::string fSlice = toString_term(*sliceTree(L({f->label}), prog));
    EXPECT_EQ(out.text(),
              "kind:  clash between the non-yet-generalised type variables x and y\nslice: " + kOpen +
                  "f" + kClose + "\n\n" + toString_term(*prog) + "\n" + kOpen + "f" + kClose + "\n" +
                  "1: " + fSlice + "\n2: " + hole + "\n3: " + hole + "\n" +
                  "CTYVARCLASH((x,12),(y,30))\n[]\nENVNUL\n");
}

}  // namespace
}  // namespace qx
