// The solver on small real programs: parsed, generated and solved.
#include <filesystem>

#include "../common/test_sizes.h"
#include "base/failures.h"
#include "program_fixture.h"

namespace qx::test {
namespace {

struct Case {
    const char* text;
    int kind;  // -1: typable
};

void expectAll(const std::vector<Case>& cases, bool subtyping = false) {
    for (const auto& c : cases) {
        auto r = solveProgram(c.text, subtyping);
        int got = -1;
        if (auto* u = std::get_if<Unsolvable>(&r.result)) got = int(u->error.kind.index());
        EXPECT_EQ(got, c.kind) << c.text << "\n" << r.console << r.failure;
    }
}

TEST(SolverPrograms, TypableProgramsAndPolymorphism) {
    expectAll({
        {"let f x = x + 1 ;;", -1},
        {"let id x = x ;; let a = id 1 ;; let b = id true ;;", -1},
        {"let k x y = x ;; let a = k 1 true ;; let b = k true 1 ;;", -1},
        {"let f x = let g y = y in (g 1, g true) ;;", -1},
        {"let l = 1 . 2 . nil ;; let m = true . nil ;;", -1},
        {"parameter p : Int ;; let q = p + 1 ;;", -1},
        {"let e = op == 1 2 ;; let f = op == true false ;;", -1},
    });
}

TEST(SolverPrograms, ErrorKindsOfTheSolver) {
    expectAll({
        // a lambda-bound identifier stays monomorphic
        {"let g f = (f 1, f true) ;;", indexOf<ek::TYCONSCLASH>()},
        {"let a = 1 + true ;;", indexOf<ek::TYCONSCLASH>()},
        {"let f x = x x ;;", indexOf<ek::CIRCULARITY>()},
        {"let a = y ;;", indexOf<ek::FREEID>()},
        {"let f (x : 'a) = x + 1 ;;", indexOf<ek::ETYVARCLASH>()},
        {"let f (x : 'a) (y : 'b) = if true then x else y ;;", indexOf<ek::CTYVARCLASH>()},
        {"constant 'a L : Type ;; constant c : (Int, Bool) L ;;", indexOf<ek::ARITYCLASH>()},
        {"let nil = 1 ;;", indexOf<ek::UNREBOUNDABLE>()},
        {"parameter p : Int ;; parameter p : Int ;;", indexOf<ek::SYNTAXERROR>()},
        {"let = ;;", indexOf<ek::UNPARSABLE>()},
    });
}

// A generalisation deep in a nest of local bindings still sees the
// monomorphic variables of the lambdas around the nest, and the explicit type
// variables of the nest's innermost parts reach the bindings around them
// (both are gathered once per level and kept for the levels above).
TEST(SolverPrograms, GeneralisationDeepInANestOfLets) {
    auto nest = [](int depth, const std::string& inner) {
        std::string lets;
        for (int i = 0; i < depth; ++i) lets += "let a" + std::to_string(i) + " = " + (i % 2 ? "true" : "0") + " in ";
        return lets + inner;
    };
    const std::string deep = nest(40, "let f = x in (f 1, f true)");
    const std::string typable = nest(40, "let f y = y in (f 1, f true)");
    const std::string lambdas = "let g x = " + nest(10, "\\z. " + nest(10, "let f = z in (f 1, f x)")) + " ;;";
    const std::string rigid = "let h = " + nest(30, "\\(v : 'a). v + 1") + " ;;";
    const std::string boundInside = "let h = " + nest(30, "let b = \\(v : 'a). v in (b 1, b true)") + " ;;";
    expectAll({
        {("let g x = " + deep + " ;;").c_str(), indexOf<ek::TYCONSCLASH>()},
        {("let g x = " + typable + " ;;").c_str(), -1},
        {lambdas.c_str(), -1},
        {("let g x = " + nest(10, "\\z. " + nest(10, "let f = z in (f 1, f true)")) + " ;;").c_str(),
         indexOf<ek::TYCONSCLASH>()},
        {rigid.c_str(), indexOf<ek::ETYVARCLASH>()},
        {boundInside.c_str(), -1},
    });
}

// Equality types: the requirement of = and == reaches every variable it is
// carried to.
TEST(SolverPrograms, EqualityTypes) {
    expectAll({
        {"let b = op == (\\x. x) ;;", indexOf<ek::EQTYPE>()},
        {"let d (x : 'a) = op == x ;;", indexOf<ek::EQTYPE>()},
        {"let d (x : ''a) = op == x ;;", -1},
        {"let f x y = x == y ;; let g = f (\\x. x) ;;", indexOf<ek::EQTYPE>()},
        {"let f x y = x == y ;; let g = f 1 2 ;;", -1},
    });
}

TEST(SolverPrograms, Overloading) {
    const std::string o = "constant o : 'a -> 'a with 'a in { Int, Bool } ;; ";
    expectAll({
        {(o + "let x = o 1 ;; let y = o true ;;").c_str(), -1},
        {(o + "let x = o nil ;;").c_str(), indexOf<ek::OVERLOAD>()},
        {(o + "let x = o ;;").c_str(), indexOf<ek::TOPOVERLOAD>()},
        {"constant c : 'a with 'a in { Int, Bool } ;; constant d : 'a with 'a in { Unit, Loc } ;; "
         "let x = if true then c else d ;;",
         indexOf<ek::OVERLOADS>()},
        {"constant c : 'a with 'a in { Int, Bool } ;; constant d : 'a with 'a in { Bool, Loc } ;; "
         "let x = if true then c else d ;;",
         -1},
    });
}

TEST(SolverPrograms, OverloadsNamesTheCandidatesOfBothSides) {
    auto r = solveProgram(
        "constant c : 'a with 'a in { Int, Bool } ;; constant d : 'a with 'a in { Unit, Loc } ;; "
        "let x = if true then c else d ;;");
    auto* u = std::get_if<Unsolvable>(&r.result);
    ASSERT_TRUE(u);
    auto* k = std::get_if<ek::OVERLOADS>(&u->error.kind);
    ASSERT_TRUE(k);
    auto names = [](const std::vector<NamedEndpoint>& l) {
        std::string s;
        for (const auto& e : l) s += e.name + ",";
        return s;
    };
    EXPECT_EQ(names(k->first) + "|" + names(k->second), "Loc,Unit,|Bool,Int,");
}

TEST(SolverPrograms, SubtypingReadsArgumentBelowDomain) {
    const std::string decls = "constant n : Nat ;; constant i : Int ;; let f (x : Int) = x ;; let g (x : Nat) = x ;; ";
    expectAll({{(decls + "let a = f n ;;").c_str(), -1},
               {(decls + "let a = g i ;;").c_str(), indexOf<ek::TYCONSCLASH>()},
               {(decls + "let a = g n ;;").c_str(), -1}},
              true);
    expectAll({{(decls + "let a = f n ;;").c_str(), indexOf<ek::TYCONSCLASH>()}}, false);
}

// Filtering keeps what the slicer asks for: the labels of an error give the
// error again, and dropping a removed binder leaves its name bound.
TEST(SolverPrograms, FilteredEnvironmentsSolveAsTheSlicerNeeds) {
    auto r = solveProgram("let a = 1 ;; let b = a + true ;;");
    auto* u = std::get_if<Unsolvable>(&r.result);
    ASSERT_TRUE(u);
    LabelSet all = getLabEnv(r.env);
    runWithLargeStack([&] {
        ConstraintCounters counters;
        counters.envvarCounter.reset(100000);
        SolverSettings settings = makeSolverSettings();
        // Only the error's labels (and label 0) kept: the same error.
        LabelSet kept = u->error.labels.with(0);
        auto again = runSolver(false, settings, counters, filterEnv(LabelSet(), r.env, kept, counters));
        auto* u2 = std::get_if<Unsolvable>(&again);
        EXPECT_TRUE(u2);
        if (u2) {
            EXPECT_EQ(u2->error.kind, u->error.kind);
        }
        // Every label of the error but 0 removed in turn: the error goes away,
        // and no identifier becomes free.
        for (int32_t l : u->error.labels) {
            if (l == 0) continue;
            auto res = runSolver(false, settings, counters, filterEnv(LabelSet::singleton(l), r.env, all, counters));
            if (auto* e = std::get_if<Unsolvable>(&res)) {
                EXPECT_FALSE(std::holds_alternative<ek::FREEID>(e->error.kind)) << l;
            }
        }
        return 0;
    });
}

// A solve told to watch a word gives its answer while the word reads its
// round, and ends in SolveAbandoned once the word has moved on, even where
// it would find an error.
TEST(SolverPrograms, AWatchedSolveIsGivenUpOnceItsWordMovesOn) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "let f" + std::to_string(i) + " x = (x + " + std::to_string(i) + ", x) ;;\n";
    for (const bool broken : {false, true}) {
        auto r = solveProgram(text + (broken ? "let e = 1 + true ;;" : ""));
        ASSERT_TRUE(r.env) << r.console << r.failure;
        EXPECT_EQ(std::holds_alternative<Unsolvable>(r.result), broken);
        runWithLargeStack([&] {
            SharedWord word;
            word.store(7);
            for (const uint32_t round : {7u, 8u}) {
                ConstraintCounters counters;
                SolverSettings settings = makeSolverSettings();
                settings.abandonWord = &word;
                settings.abandonRound = round;
                bool abandoned = false;
                try {
                    const SolveResult again = runSolver(false, settings, counters, r.env);
                    EXPECT_EQ(std::holds_alternative<Unsolvable>(again), broken);
                } catch (const SolveAbandoned&) {
                    abandoned = true;
                }
                EXPECT_EQ(abandoned, round != 7) << round << " " << broken;
            }
            return 0;
        });
    }
}

}  // namespace
}  // namespace qx::test

namespace qx::test {
namespace {

// Every fixture program of the front end, typable or not, solves without an
// internal failure: type errors end the run as data.
TEST(SolverPrograms, FixtureProgramsNeverEndInAnInternalFailure) {
    namespace fs = std::filesystem;
    int files = 0;
    for (const auto& dir : {"tests/trees", "examples"}) {
        for (const auto& entry : fs::directory_iterator(fs::path(QX_SOURCE_DIR) / dir)) {
            if (entry.path().extension() != ".vrx") continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            ++files;
            for (bool subtyping : {false, true})
                EXPECT_EQ(solveProgram(text.str(), subtyping).failure, "") << entry.path();
        }
    }
    EXPECT_GT(files, 5);
}

}  // namespace
}  // namespace qx::test

namespace qx::test {
namespace {

// The filtered runs of the enumeration take parts out of a program (an
// overloading's own checks among them); what is left never ends in an
// internal failure either.
TEST(SolverPrograms, FilteredFixtureProgramsNeverEndInAnInternalFailure) {
    namespace fs = std::filesystem;
    std::vector<std::pair<std::string, std::string>> programs = {
        {"type variable among the types", "constant o : 'a -> 'a with 'a in { Int, 'b } ;; let x = o 1 ;;"},
        {"repeated constructor", "constant o : 'a -> 'a with 'a in { Int, Int } ;; let x = o 1 ;;"},
        {"explicit variable against an overloaded constant",
         "constant c : 'a with 'a in { Int, Bool } ;; let d (x : 'b) = if true then x else c ;;"},
    };
    for (const char* name : {"tests/trees/dec_constants.vrx", "tests/trees/dec_types.vrx", "tests/trees/dec_bindings.vrx",
                             "tests/trees/exp_scopes.vrx"}) {
        std::ifstream in(fs::path(QX_SOURCE_DIR) / name);
        std::stringstream text;
        text << in.rdbuf();
        programs.push_back({name, text.str()});
    }
    for (const auto& [name, text] : programs) {
        ProgramRun p = solveProgram(text);
        ASSERT_EQ(p.failure, "") << name;
        LabelSet all = getLabEnv(p.env);
        std::string failure;
        runWithLargeStack([&] {
            ConstraintCounters counters;
            counters.envvarCounter.reset(1000000);
            counters.tyvarCounter.reset(1000000);
            SolverSettings settings = makeSolverSettings();
            // The first 400 labels; in the sanitizer build every fourth.
            const int stride = sized(1, 4);
            int seen = 0;
            for (int32_t l : all) {
                if (++seen > 400 || !failure.empty()) break;
                if (seen % stride) continue;
                for (int mode = 0; mode < 2; ++mode) {
                    try {
                        EnvP f = mode == 0 ? filterEnv(LabelSet::singleton(l), p.env, all, counters)
                                           : filterEnv(LabelSet(), p.env, all.without(l), counters);
                        runSolver(false, settings, counters, f);
                        runSolver(true, settings, counters, f);
                    } catch (const Impossible& e) {
                        failure = "label " + std::to_string(l) + ": Impossible " + e.message;
                    } catch (const Unimplemented& e) {
                        failure = "label " + std::to_string(l) + ": Unimplemented " + e.message;
                    }
                }
            }
            return 0;
        });
        EXPECT_EQ(failure, "") << name;
    }
}

}  // namespace
}  // namespace qx::test

namespace qx::test {
namespace {

TEST(SolverPrograms, TypeofRequestsAreReportedDuringTheRun) {
    char path[] = "/tmp/qx_typeof_test_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    {
        OutStream out(fd);
        solveProgram("let f x = x ;; typeof (f) ;; typeof (g) ;; let g = 1 ;; typeof (g) ;;", false, &out);
        out.flush();
    }
    close(fd);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    unlink(path);
    std::string s = text.str();
    EXPECT_EQ(s.rfind("[TYPEOF: f has type \xE2\x88\x80{'a", 0), 0u) << s;
    EXPECT_NE(s.find("[TYPEOF: g not found]\n"), std::string::npos) << s;
    EXPECT_NE(s.find("[TYPEOF: g has type \xE2\x88\x80{}{}{}.Int]\n"), std::string::npos) << s;
}

}  // namespace
}  // namespace qx::test
