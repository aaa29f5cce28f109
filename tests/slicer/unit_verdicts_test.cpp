// The answers found declaration by declaration against solves of the whole
// filtered environment, on the protocol corpus and on shapes where a
// declaration's entries are open or hold type and message-header binders.
#include "slicer/unit_verdicts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>

#include "../common/corpus_files.h"
#include "../common/parse_helpers.h"
#include "../common/test_sizes.h"
#include "base/bigstack.h"
#include "slicer/groups.h"
#include "constraints/gen_decs.h"
#include "constraints/initial_env.h"
#include "slicer_helpers.h"
#include "solver/filter.h"

namespace qx {
namespace {

struct Tally {
    int answered = 0, unsolvable = 0;
    int stopped = 0;  // queries given up part way
};

// Filters of one to four labels drawn from the labels of the units (with
// some labels alone first), each answered both ways. Interrupted: each one
// is first asked with a stop that comes before its first, second or third
// solve of a unit, which may only leave it untold, and later answers must
// not tell that apart. Warmed: the outcomes every answer starts from are
// first made in short runs, each stopped after a few units.
void compareOn(const std::string& path, int draws, Tally& tally, bool interrupted = false, bool warmed = false) {
    test::onProgram(path, [&](const EnvP& env, const UnitTable& t, CheckSolver& solver) {
        const std::optional<UnitTable> units(t);
        ConstraintCounters& counters = solver.counters;
        const LabelSet all = getLabEnv(env);
        std::vector<int32_t> labels;
        for (const Unit& u : units->units)
            for (int32_t l : u.labels)
                if (l != 0) labels.push_back(l);
        std::sort(labels.begin(), labels.end());
        labels.erase(std::unique(labels.begin(), labels.end()), labels.end());
        UnitVerdicts verdicts(*units, solver);
        if (warmed) {
            int checks = 0, runs = 0;
            while (!verdicts.warm([&] { return ++checks % 3 == 0; })) ++runs;
            if (units->units.size() > 4) {
                EXPECT_GT(runs, 0) << path;
            }
        }
        std::mt19937 rng(12345);
        std::vector<LabelSet> filters;
        for (size_t i = 0; i < labels.size(); i += size_t(test::sized(7, 28)))
            filters.push_back(LabelSet::fromLabels({labels[i]}));
        // A removed label that leaves an environment variable blocks the
        // lookups after it: with other labels after it, and before it.
        std::vector<int32_t> blockers;
        for (const Unit& u : units->units) blockers.insert(blockers.end(), u.blockers.begin(), u.blockers.end());
        for (size_t b = 0; b < blockers.size(); b += 1 + blockers.size() / 8)
            for (int k = 0; k < draws / 6; ++k) {
                std::vector<int32_t> f{blockers[b]};
                for (int j = int(rng() % 3); j >= 0; --j) f.push_back(labels[rng() % labels.size()]);
                filters.push_back(LabelSet::fromLabels(std::move(f)));
            }
        for (int k = 0; k < draws; ++k) {
            std::vector<int32_t> f;
            const int n = 1 + int(rng() % 4);
            for (int j = 0; j < n; ++j) f.push_back(labels[rng() % labels.size()]);
            filters.push_back(LabelSet::fromLabels(std::move(f)));
        }
        int asked = 0;
        for (const LabelSet& f : filters) {
            std::optional<bool> early;
            if (interrupted) {
                int checks = 0;
                const int stopAt = 1 + asked++ % 3;
                early = verdicts.solvable(f, [&] { return ++checks >= stopAt; });
                if (checks >= stopAt) ++tally.stopped;
            }
            const std::optional<bool> v = verdicts.solvable(f);
            if (!v) continue;
            ++tally.answered;
            if (!*v) ++tally.unsolvable;
            const bool whole = std::holds_alternative<Solved>(solver.solve(filterEnv(f, env, all, counters)));
            std::string shown;
            for (int32_t l : f) shown += " " + std::to_string(l);
            EXPECT_EQ(*v, whole) << "removed:" << shown;
            if (early) {
                EXPECT_EQ(*early, whole) << "removed:" << shown;
            }
        }
    });
}

TEST(UnitVerdicts, AgreeWithWholeSolvesOnTheCorpus) {
    const std::vector<std::filesystem::path> files = test::corpusFiles();
    Tally tally;
    for (size_t i = 0; i < files.size(); i += size_t(test::sized(3, 16)))
        compareOn(files[i].string(), test::sized(60, 12), tally);
    std::printf("answered %d, unsolvable %d\n", tally.answered, tally.unsolvable);
    // The answers this way are most of them, solvable and not.
    EXPECT_GT(tally.answered, test::sized(1000, 100));
    EXPECT_GT(tally.unsolvable, test::sized(100, 10));
}

// A helper gives a query up once the search has moved on: what it keeps
// from the solves made before must leave every later answer right.
TEST(UnitVerdicts, AQueryGivenUpLeavesLaterAnswersRight) {
    const std::vector<std::filesystem::path> files = test::corpusFiles();
    Tally tally;
    for (size_t i = 1; i < files.size(); i += size_t(test::sized(5, 20)))
        compareOn(files[i].string(), test::sized(60, 12), tally, true);
    EXPECT_GT(tally.stopped, test::sized(100, 10));
    EXPECT_GT(tally.answered, test::sized(500, 50));
}

// The outcomes with nothing removed, made ahead in pieces while a helper
// is idle, leave every answer as a cold start gives it.
TEST(UnitVerdicts, WarmedInPiecesAnswersAlike) {
    const std::vector<std::filesystem::path> files = test::corpusFiles();
    Tally tally;
    for (size_t i = 2; i < files.size(); i += size_t(test::sized(5, 20)))
        compareOn(files[i].string(), test::sized(30, 8), tally, false, true);
    EXPECT_GT(tally.answered, test::sized(200, 20));
}

// Shapes around what a declaration leaves: type abbreviations, message
// headers whose type a filter removes (left open for their readers), names
// bound twice, a monomorphic value read later, explicit type variables.
TEST(UnitVerdicts, AgreeWithWholeSolvesOnOpenAndRebound) {
    test::ScratchDir dir;
    const std::vector<std::string> programs = {
        "specification a\n"
        "parameter nodes : Loc Bag ;;\n"
        "MSGS (``ping`` : Int, msg mkPing, send sendPing, base pings) ;;\n"
        "type Pair = Int * Bool ;;\n"
        "let p : Pair = (1, true) ;;\n"
        "let q (x : Pair) = x ;;\n"
        "let f me v = {sendPing me v} ;;\n"
        "let g = f | pings | ;;\n"
        "let h = (g || g) @ nodes ;;\n"
        "main h\n",
        "specification b\n"
        "let x = 1 ;;\n"
        "let y = x + 1 ;;\n"
        "let x = true ;;\n"
        "let z = if x then y else 0 ;;\n"
        "let w = z + x ;;\n",
        "specification c\n"
        "let id x = x ;;\n"
        "let l = [] ;;\n"
        "let a = 1 . l ;;\n"
        "let b = true . l ;;\n"
        "let c = id 1 + id 2 ;;\n"
        "let d (u : 'a) = u ;;\n"
        "let e = d 1 ;;\n",
    };
    Tally tally;
    for (size_t i = 0; i < programs.size(); ++i)
        compareOn(dir.write("p" + std::to_string(i) + ".vrx", programs[i]), test::sized(400, 60), tally);
    EXPECT_GT(tally.answered, 0);
}

// Declarations that each build a message leave, once its label is removed,
// a lone variable that blocks every lookup after them: a later declaration
// reads the same past either of them only where it reads nothing that lies
// between the two. Here `bad` reads `k`, which lies between them: its
// lookup is blocked past the second one and not past the first.
TEST(UnitVerdicts, AgreeWithWholeSolvesPastEitherOfTwoBlockingDeclarations) {
    test::ScratchDir dir;
    const std::string program =
        "specification d\n"
        "parameter server : Loc ;;\n"
        "MSGS (ping : ``ping`` , Int) ;;\n"
        "let m1 n = (server, MSG(``ping``, n)) ;;\n"
        "let k = 1 ;;\n"
        "let m2 n = (server, MSG(``ping``, n), k) ;;\n"
        "let use = k + 1 ;;\n"
        "let bad = k true ;;\n"
        "let last = use + m1 1 ;;\n";
    Tally tally;
    compareOn(dir.write("d.vrx", program), test::sized(400, 60), tally);
    EXPECT_GT(tally.answered, 0);
    EXPECT_GT(tally.unsolvable, 0);
}

// Whether every set that hits the errors leaves the environment solvable,
// found declaration by declaration, against solves of the whole filtered
// environment under each minimal hitting set (the programs are monotone: no
// overloaded constant, no subtyping). The errors are those the search
// meets: each one the error of the first minimal hitting set of the ones
// before it that leaves an error.
void hittingSetsAgreeOn(const std::string& path, int& answered, int& complete, size_t* sharedFound = nullptr) {
    test::onProgram(path, [&](const EnvP& env, const UnitTable& units, CheckSolver& solver) {
        ConstraintCounters& counters = solver.counters;
        const LabelSet all = getLabEnv(env);
        UnitVerdicts verdicts(units, solver);
        std::vector<LabelSet> errors;
        for (int round = 0; round < 8; ++round) {
            std::optional<LabelSet> error;
            if (errors.empty()) {
                SolveResult r = solver.solve(env);
                if (auto* u = std::get_if<Unsolvable>(&r)) error = u->error.labels;
            } else {
                std::optional<std::vector<LabelSet>> sets = minimalHittingSets(errors, size_t(test::sized(3000, 600)));
                if (!sets) break;
                for (const LabelSet& h : *sets) {
                    SolveResult r = solver.solve(filterEnv(h, env, all, counters));
                    if (auto* u = std::get_if<Unsolvable>(&r)) {
                        error = u->error.labels;
                        break;
                    }
                }
                // Tried as monotone, and with every subset of each unit's
                // labels, which must agree where both tell.
                for (bool monotone : {true, false}) {
                    const std::optional<bool> v = verdicts.everyHittingSetSolvable(errors, monotone, [] { return true; });
                    if (!v) continue;
                    ++answered;
                    EXPECT_EQ(*v, !error.has_value()) << path << " after " << errors.size() << " errors, " << monotone;
                }
                // In three shares (each from verdicts of its own, as a
                // helper's): all say yes where there is no error left, and
                // some says no where there is one.
                std::optional<bool> allYes = true;
                for (size_t k = 0; k < 3 && allYes.has_value(); ++k) {
                    UnitVerdicts own(units, solver);
                    const std::optional<bool> v = own.everyHittingSetSolvable(
                        errors, true, [] { return true; }, UnitVerdicts::kMostUnitSolves, nullptr, UnitVerdicts::Share{k, 3});
                    allYes = v ? std::optional<bool>(*allYes && *v) : std::nullopt;
                }
                if (allYes) {
                    ++answered;
                    EXPECT_EQ(*allYes, !error.has_value()) << path << " after " << errors.size() << " errors, in shares";
                }
                // The same with the outcomes shared, as the helpers share
                // them: the later shares take what the first ones found
                // (kinds known by their text, each numbered by its own).
                SharedTable outcomes(size_t(1) << 22);
                allYes = true;
                for (size_t k = 0; k < 3 && allYes.has_value(); ++k) {
                    UnitVerdicts own(units, solver);
                    own.shareOutcomes(&outcomes);
                    const std::optional<bool> v = own.everyHittingSetSolvable(
                        errors, true, [] { return true; }, UnitVerdicts::kMostUnitSolves, nullptr, UnitVerdicts::Share{k, 3});
                    allYes = v ? std::optional<bool>(*allYes && *v) : std::nullopt;
                    if (sharedFound) *sharedFound += own.outcomesFoundShared();
                }
                if (allYes) {
                    ++answered;
                    EXPECT_EQ(*allYes, !error.has_value())
                        << path << " after " << errors.size() << " errors, in shares that share outcomes";
                }
                // Above a filter of a label or two of the errors: every set
                // that holds it and hits the errors it misses.
                // (One filter a round in the reduced sizes.)
                std::vector<LabelSet> filters;
                for (int32_t l : errors[0])
                    if (l != 0 && filters.size() < 2) filters.push_back(LabelSet::singleton(l));
                if (errors.size() > 1 && !filters.empty() && !errors[1].empty())
                    filters.push_back(filters[0].with(errors[1].max()));
                while (filters.size() > size_t(test::sized(3, 1))) filters.pop_back();
                for (const LabelSet& f : filters) {
                    std::vector<LabelSet> missed;
                    for (const LabelSet& e : errors)
                        if (!intersects(e, f)) missed.push_back(e);
                    if (missed.empty()) continue;
                    std::optional<std::vector<LabelSet>> above = minimalHittingSets(missed, size_t(test::sized(400, 100)));
                    if (!above) continue;
                    const std::optional<bool> v = verdicts.everyHittingSetAboveSolvable(f, errors, true, [] { return true; });
                    if (!v) continue;
                    bool solvable = true;
                    for (const LabelSet& h : *above)
                        solvable = solvable &&
                                   std::holds_alternative<Solved>(solver.solve(filterEnv(unionOf(f, h), env, all, counters)));
                    ++answered;
                    EXPECT_EQ(*v, solvable) << path << " above a filter of " << f.size() << " after " << errors.size()
                                            << " errors";
                }
            }
            if (!error) {
                ++complete;
                break;
            }
            errors.push_back(*error);
        }
    });
}

// The same on each program, and the answers found that way, which it shows
// (with the programs found complete).
int hittingSetAnswersOn(test::ScratchDir& dir, const std::string& stem, const std::vector<std::string>& programs,
                        int* completeOut = nullptr) {
    int answered = 0, complete = 0;
    size_t sharedFound = 0;
    for (size_t i = 0; i < programs.size(); ++i)
        hittingSetsAgreeOn(dir.write(stem + std::to_string(i) + ".vrx", programs[i]), answered, complete, &sharedFound);
    std::printf("answered %d, complete %d\n", answered, complete);
    if (completeOut) *completeOut = complete;
    return answered;
}

// By a share of the broken variants of the corpus, so that the shares run
// side by side.
class EveryHittingSet : public ::testing::TestWithParam<int> {};
constexpr int kHittingSetShares = 11;

TEST_P(EveryHittingSet, AgreesWithWholeSolves) {
    const std::filesystem::path corpus = std::filesystem::path(QX_SOURCE_DIR) / "bench" / "corpus";
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(corpus))
        if (e.path().extension() == ".vrx" && e.path().stem().string().find("-broken-") != std::string::npos)
            files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    int answered = 0, complete = 0;
    size_t sharedFound = 0;
    const size_t step = size_t(test::sized(1, 4));
    for (size_t i = 0; i < files.size(); i += step)
        if (int(i / step) % kHittingSetShares == GetParam())
            hittingSetsAgreeOn(files[i], answered, complete, &sharedFound);
    std::printf("answered %d, complete %d, outcomes found shared %zu\n", answered, complete, sharedFound);
    EXPECT_GT(answered, test::sized(3, 0));
    EXPECT_GE(sharedFound, size_t(test::sized(1, 0)));
}

INSTANTIATE_TEST_SUITE_P(Shares, EveryHittingSet, ::testing::Range(0, kHittingSetShares));

// A message built in a declaration leaves a variable that blocks the
// lookups after it once its label is removed; the units after it are
// solved after its walk, which must read what the set made of the
// declarations it reads, even where no later unit reads those.
TEST(UnitVerdicts, EveryHittingSetPastABlockingUnitReadsWhatTheSetMade) {
    test::ScratchDir dir;
    const std::vector<std::string> programs = {
        "specification a\n"
        "parameter server : Loc ;;\n"
        "MSGS (ping : ``ping`` , Int) ;;\n"
        "let k = true ;;\n"
        "let pingMsg n = (server, MSG(``ping``, n), k + 1) ;;\n"
        "let use = pingMsg 1 + 1 ;;\n"
        "let again = use + 1 ;;\n",
        "specification b\n"
        "parameter server : Loc ;;\n"
        "MSGS (ping : ``ping`` , Int) ;;\n"
        "let k x = x ;;\n"
        "let pingMsg n = (server, MSG(``ping``, n), k 1 + 1) ;;\n"
        "let use = pingMsg 1 + 1 ;;\n"
        "let again = use true ;;\n",
    };
    EXPECT_GT(hittingSetAnswersOn(dir, "p", programs), 0);
}

// A header whose type a filter removes leaves its atom's type open. Where
// no declaration looks the atom up, the type it was left with cannot tell
// later walks apart, and the search's sets pass the header; where one does,
// two readers that give it different types must still clash.
TEST(UnitVerdicts, AHeaderLeftOpenPassesWhereNoDeclarationReadsItsAtom) {
    test::ScratchDir dir;
    const std::vector<std::string> unread = {
        "specification a\n"
        "parameter nodes : Loc Bag ;;\n"
        "parameter succ : Loc -> Loc ;;\n"
        "MSGS (``vote`` : Int, msg mkVote, send sendVote, base votes) ;;\n"
        "let big (v : Int) = v > 1 ;;\n"
        "let onVote me v = if big v then {sendVote (succ me) v} else {} ;;\n"
        "let fwd = onVote | votes | ;;\n"
        "let bad me = {sendVote (succ me) me} ;;\n"
        "let c = 1 + true ;;\n"
        "main fwd @ nodes\n",
    };
    const std::vector<std::string> read = {
        "specification b\n"
        "parameter server : Loc ;;\n"
        "MSGS (``ping`` : Int, send sendPing, base pings) ;;\n"
        "let one = (server, MSG(``ping``, 1)) ;;\n"
        "let two = (server, MSG(``ping``, true)) ;;\n"
        "let three = sendPing server true ;;\n",
    };
    int complete = 0;
    int answered = hittingSetAnswersOn(dir, "u", unread, &complete);
    // Past the header too: the sets answer after every error, and most ways
    // of telling them do.
    EXPECT_GE(answered, 4);
    EXPECT_EQ(complete, 1);
    Tally tally;
    for (size_t i = 0; i < read.size(); ++i) {
        const std::string path = dir.write("r" + std::to_string(i) + ".vrx", read[i]);
        hittingSetsAgreeOn(path, answered, complete);
        compareOn(path, test::sized(400, 60), tally);
    }
    EXPECT_GT(tally.unsolvable, 0);
}

// A type abbreviation whose parameters or body a set removes leaves them
// open: its first reader fixes them for the readers after it, which may
// then clash with it. (With a parameter, readers that give it different
// arguments clash once its parameters are shared: removing labels can make
// an error there, so the hitting sets, which take removing labels to make
// none, are not compared on it.)
TEST(UnitVerdicts, AnAbbreviationLeftOpenIsFixedByItsFirstReader) {
    test::ScratchDir dir;
    const std::string key =
        "specification k\n"
        "type Key = Int ;;\n"
        "type Entry = Key * Bool ;;\n"
        "let a (k : Key) = k + 1 ;;\n"
        "let b (k : Key) = if k then 1 else 2 ;;\n"
        "let c : Entry = (3, true) ;;\n"
        "let d (e : Entry) = case e of (k, v) => a k ;;\n"
        "let f = d (1, 2) ;;\n";
    const std::string box =
        "specification b\n"
        "type 'a Box = 'a * Int ;;\n"
        "let x : Int Box = (1, 2) ;;\n"
        "let y : Box = (true, 1) ;;\n"
        "let z (b : Bool Box) = case b of (u, v) => u + v ;;\n"
        "let w : Int Box = (true, 2) ;;\n";
    int answered = 0, complete = 0;
    hittingSetsAgreeOn(dir.write("key.vrx", key), answered, complete);
    EXPECT_GE(answered, 2);
    EXPECT_EQ(complete, 1);
    // (A draw that meets a blocking unit whose number an earlier filter
    // made, under other labels.)
    Tally tally;
    for (const std::string& p : {key, box}) compareOn(dir.write("p.vrx", p), 60, tally);
    EXPECT_GT(tally.unsolvable, 0);
    // Where the parameters are shared once removed, removing labels makes
    // errors: the search does not take the program as monotone.
    for (const auto& [p, monotone] : {std::pair{key, true}, std::pair{box, false}})
        test::onProgram(dir.write("m.vrx", p), [&](const EnvP&, const UnitTable& units, CheckSolver& solver) {
            EXPECT_EQ(ErrorGroups(units, solver).monotone(), monotone) << p;
        });
}

// A set may meet a second declaration that leaves a blocking variable past
// the first one, and many sets leave their providers with kinds of which
// some are instances of others: the sets past the second blocking unit and
// the ones left out for a less general one must agree with the whole
// solves (the ring election's swapped send, cut down; a chain of readers
// of one function whose argument types a filter can free). A header's
// readers each look up some of its entries: their outcomes are shared
// between kinds that differ only in the others, and the answers of single
// filters must agree too.
TEST(UnitVerdicts, EveryHittingSetPastTwoBlockingUnitsAndLessGeneralKinds) {
    test::ScratchDir dir;
    const std::vector<std::string> programs = {
        "specification r\n"
        "parameter uid : Loc -> Int ;;\n"
        "parameter succ : Loc -> Loc ;;\n"
        "MSGS (``vote`` : Int, msg mkVote, send sendVote, base votes) ;;\n"
        "let bigger (me : Loc) (v : Int) = v > uid me ;;\n"
        "let mine (me : Loc) (v : Int) = v = uid me ;;\n"
        "let onVote me v =\n"
        "  if bigger me v then {sendVote v (succ me)}\n"
        "  else if mine me v then {sendVote (succ me) v}\n"
        "  else {} ;;\n"
        "let forwarded = onVote | votes | ;;\n",
        "specification g\n"
        "let pick (a : Int) (b : Bool) = if b then a else 0 ;;\n"
        "let twice (a : Int) = pick a true + pick a false ;;\n"
        "let use1 = pick true 1 ;;\n"
        "let use2 = twice false + pick 2 3 ;;\n",
        "specification m\n"
        "parameter server : Loc ;;\n"
        "MSGS (``ping`` : Int, msg mkPing, send sendPing, base pings)\n"
        "     (``pong`` : Bool, msg mkPong, send sendPong, base pongs) ;;\n"
        "let onPing me n = {sendPong server n} ;;\n"
        "let onPong me b = {sendPing b me} ;;\n"
        "let both = (onPing | pings |) || (onPong | pongs |) ;;\n",
    };
    EXPECT_GT(hittingSetAnswersOn(dir, "t", programs), 3);
    Tally tally;
    for (size_t i = 0; i < programs.size(); ++i)
        compareOn(dir.write("c" + std::to_string(i) + ".vrx", programs[i]), test::sized(300, 60), tally);
    EXPECT_GT(tally.unsolvable, 0);
}

}  // namespace
}  // namespace qx
