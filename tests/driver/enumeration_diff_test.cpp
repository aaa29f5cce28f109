// The error enumeration through independent groups against the plain
// enumeration, which solves every filter on the whole environment: on many
// small generated programs, on connected programs with many overlapping
// errors, on shapes where removing constraints creates an error and on the
// protocol corpus, both print the same reports in the same order and write
// the same slice files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../common/connected_program.h"
#include "../common/mask_times.h"
#include "../common/test_sizes.h"
#include "../slicer/slicer_helpers.h"
#include "constraints/initial_env.h"
#include "driver/slicer.h"

namespace qx {
namespace {

struct Outcome {
    std::string console;                        // timings masked
    std::map<std::string, std::string> files;  // name -> contents
    bool finished = false;                      // the enumeration ended before the time limit
};

const TimeLimit kNoLimit = TimeLimit::fromInt(int64_t(1) << 40);

// Checks progFile; both runs of a comparison read the same files, so that
// the file names in the reports agree.
Outcome checkFile(const test::ScratchDir& dir, const std::string& progFile, const std::optional<std::string>& lib,
                  bool subtyping, bool plain, const TimeLimit& limit = kNoLimit, int helpers = 3) {
    std::filesystem::remove_all(dir.path() / "out");
    std::optional<std::string> libFile;
    if (lib) libFile = dir.write("lib.vrx", *lib);
    std::filesystem::create_directory(dir.path() / "out");
    test::CapturedOut out;
    ProgramCells cells;
    cells.check.initialTypeEnv = initialTypeEnv(cells.counters);
    cells.plainEnumeration = plain;
    // Helpers whatever the machine's load, so that their answers are checked
    // too (none: the search's own tests alone).
    cells.speculativeWorkers = helpers;
    runSlicer(cells, out.stream(), false, true, (dir.path() / "out" / "p.el").string(), libFile, {progFile}, limit,
              subtyping);
    Outcome o;
    const std::string text = out.text();
    o.finished = text.find("[FINISHED IN ") != std::string::npos || text.find("[TYPABLE(") != std::string::npos;
    o.console = test::maskTimes(text);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "out")) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        o.files[entry.path().filename().string()] = text.str();
    }
    return o;
}

Outcome check(const test::ScratchDir& dir, const std::string& prog, const std::optional<std::string>& lib,
              bool subtyping, bool plain) {
    return checkFile(dir, dir.write("prog.vrx", prog), lib, subtyping, plain);
}

void expectSameOutcome(const Outcome& grouped, const Outcome& plain) {
    EXPECT_EQ(grouped.console, plain.console);
    EXPECT_EQ(grouped.files, plain.files);
}

void expectSame(const std::string& prog, const std::optional<std::string>& lib, bool subtyping) {
    SCOPED_TRACE(prog);
    test::ScratchDir dir;
    const Outcome grouped = check(dir, prog, lib, subtyping, false);
    const Outcome plain = check(dir, prog, lib, subtyping, true);
    expectSameOutcome(grouped, plain);
}

// Declarations to draw from: K is the declaration's number, J that of an
// earlier one of the same family (the first one when there is none).
const std::vector<std::string> kTypable = {
    "let aK x = if x < K then x + 1 else x * 2 ;;",
    "let tK = (aJ 3, [1; 2; K]) ;;",
    "let lK = \\y. (y, aJ y) ;;",
    "let cK v = case v of inl p => p + K of inr q => if q then 1 else 0 ;;",
    "let sK = let z = fst tJ in z * K ;;",
    "letrec fK n = if n = 0 then 1 else n * fK (n - 1) ;;",
    "let wK = (v + 1) where v = K ;;",
    "let idK y = y ;;",
    "let pK = (idJ 1, idJ true) ;;",
    "typeof (aJ) ;;",
    "type TK = Int * Bool ;;",
    "parameter qK : Int ;;",
    "constant gK : Int -> Bool ;;",
    "let infix 6 plusK a b = a + b ;;",
    "MSGS (hK : ``hK`` , Int) ;;",
    "let mK = \\x. let r = x + 1 in (r, idJ r) ;;",
};
const std::vector<std::string> kWrong = {
    "let eK = K + true ;;",
    "let eK = aJ true ;;",
    "let eK = undefinedK + 1 ;;",
    "let eK x = x x ;;",
    "let eK = if true then 1 else false ;;",
    "let eK = (1 + true, K + false) ;;",
    "let aJ = true ;;",
    "let eK = aJ + 1 ;;",
    "let eK = if tJ then 1 else 2 ;;",
    "let eK : TJ = (1, 1) ;;",
    "let eK = qJ + true ;;",
    "let eK = gJ true ;;",
    "constant oK : 'a -> 'a with 'a in { Int, Bool } ;; let xK = oK ;;",
    "let eK = case inl 1 of inl u => u of inl w => w ;;",
    "let eK = 1 plusJ true ;;",
    "let nil = K ;;",
    "parameter qJ : Bool ;;",
    "MSGS (hJ : ``hJ`` , Bool) ;;",
    "let eK = \\x. let r = x + true in r ;;",
    "constant cK : 'a with 'a in { Int, Bool } ;;\nlet eK = cK 1 ;;",
};

// The letters in front of position at.
std::string familyBefore(const std::string& text, size_t at) {
    size_t from = at;
    while (from > 0 && std::isalpha(static_cast<unsigned char>(text[from - 1]))) --from;
    return text.substr(from, at - from);
}

std::string instantiate(std::string text, int k, const std::map<std::string, int>& last) {
    auto replaceAll = [&](const std::string& from, const std::string& to) {
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    };
    // A family is the letters in front of J: its latest member's number.
    for (size_t at = text.find('J'); at != std::string::npos; at = text.find('J', at + 1)) {
        auto it = last.find(familyBefore(text, at));
        text.replace(at, 1, std::to_string(it == last.end() ? 0 : it->second));
    }
    replaceAll("K", std::to_string(k));
    return text;
}

// A program of typable declarations and a few wrong ones, drawn by seed.
std::string program(uint32_t seed, int length, int wrong) {
    std::mt19937 rng(seed);
    std::string text = "let a0 x = x + 1 ;;\nlet t0 = (1, 2) ;;\nlet id0 y = y ;;\ntype T0 = Int ;;\n"
                       "parameter q0 : Int ;;\nconstant g0 : Int -> Bool ;;\nlet infix 6 plus0 a b = a + b ;;\n"
                       "MSGS (h0 : ``h0`` , Int) ;;\n";
    std::map<std::string, int> last;
    std::vector<bool> isWrong(size_t(length), false);
    for (int i = 0; i < wrong; ++i) isWrong[rng() % size_t(length)] = true;
    for (int k = 1; k <= length; ++k) {
        const auto& pool = isWrong[size_t(k - 1)] ? kWrong : kTypable;
        const std::string& pick = pool[rng() % pool.size()];
        text += instantiate(pick, k, last) + "\n";
        // Only the typable declarations become referable.
        const size_t named = pick.find('K');
        if (!isWrong[size_t(k - 1)] && named != std::string::npos) last[familyBefore(pick, named)] = k;
    }
    return text;
}

TEST(EnumerationDiff, TypableAndOneError) {
    expectSame("let x = 1 ;;\nlet y = x + 2 ;;\n", std::nullopt, false);
    expectSame("let x = 1 ;;\nlet y = x + true ;;\nlet z = 3 ;;\n", std::nullopt, false);
}

TEST(EnumerationDiff, IndependentAndOverlappingErrors) {
    expectSame("let a = 1 + true ;;\nlet b = 2 ;;\nlet c = if 1 then 2 else 3 ;;\nlet d = (1 + false, 2 true) ;;\n",
               std::nullopt, false);
    // A shared binder and a shadowed name.
    expectSame("let f (x : Int) = x ;;\nlet a = f true ;;\nlet f = true ;;\nlet b = f + 1 ;;\nlet c = 2 + true ;;\n",
               std::nullopt, false);
}

TEST(EnumerationDiff, OverloadingAndConstants) {
    expectSame("constant o : 'a -> 'a with 'a in { Int, Bool } ;;\nlet x = o ;;\nlet y = o 1 + o true ;;\n"
               "let z = 1 + true ;;\n",
               std::nullopt, false);
    expectSame("constant c : 'a with 'a in { Int, Bool } ;;\nlet x = c 1 ;;\nparameter p : Int ;;\nlet y = p true ;;\n",
               std::nullopt, true);
}

TEST(EnumerationDiff, LibraryImports) {
    const std::string lib = "constant f : Int -> Bool ;;\nconstant g : Bool ;;\nlet bad = 1 + true ;;\n";
    expectSame("import f g ;;\nlet x = f 1 ;;\nlet y = if g then 1 else 2 ;;\nlet z = f true ;;\nlet w = 1 + true ;;\n",
               lib, false);
    expectSame("import bad f ;;\nlet x = f 1 + bad ;;\nlet w = 2 + false ;;\n", lib, true);
}

TEST(EnumerationDiff, GeneratedPrograms) {
    const uint32_t programs = uint32_t(test::sized(40, 8));
    for (uint32_t seed = 1; seed <= programs; ++seed) {
        const int length = 3 + int(seed % 7);
        const int wrong = int(seed % 4);
        expectSame(program(seed, length, wrong), std::nullopt, seed % 3 == 0);
        if (HasFailure()) return;
    }
}

// Connected programs: every declaration reads earlier values and the error
// sites read them too, so that the sites' overlapping errors meet in the
// values they share.
// Declarations that read one earlier declaration are solved apart from each
// other; an error across a reader and what it reads, a parameter, a header,
// a shadowed name and an explicit type variable (whose readers share it)
// must not change what is found.
TEST(EnumerationDiff, ReadersOfOneDeclaration) {
    const std::vector<std::string> programs = {
        "let a = 1 ;;\nlet b = 2 ;;\nlet e1 = a + (if b < 1 then true else 1) ;;\nlet v = a + b ;;\n"
        "let e2 = a + (if b < 1 then true else 1) ;;\n",
        "let a0 x = x + 1 ;;\nlet e1 = case inl 1 of inl u => u of inl w => w ;;\nlet e2 = a0 + 1 ;;\n"
        "let a3 x = if x < 3 then x + 1 else x * 2 ;;\n",
        "let a = true ;;\nlet x = a + 1 ;;\nlet y = if a then 1 else 2 ;;\nlet z = a 3 ;;\n",
        "parameter p : Int ;;\nlet x = p + true ;;\nlet y = if p then 1 else 0 ;;\nlet w = p + 1 ;;\n",
        "MSGS (h : ``h`` , Int) ;;\nlet x = Base(``h`` @ {1}) ;;\nlet y = Base(``g``) ;;\nlet z = 1 + true ;;\n",
        "let f x = x ;;\nlet f = 3 ;;\nlet a = f 1 ;;\nlet b = f + true ;;\nlet c = f + 1 ;;\n",
        "let f (x : 'a) = x ;;\nlet a = f 1 + true ;;\nlet b = f true + 1 ;;\nlet c = if true then 1 else false ;;\n",
        "let g = \\y. y ;;\nlet h = g 1 ;;\nlet k = g true ;;\nlet m = h + k ;;\nlet n = k + 1 ;;\n",
    };
    for (const std::string& p : programs) {
        expectSame(p, std::nullopt, false);
        expectSame(p, std::nullopt, true);
    }
}

TEST(EnumerationDiff, ConnectedOverlappingErrors) {
    struct Size {
        int decls, sites;
    };
#ifdef QX_REDUCED_SIZES
    const std::vector<Size> sizes = {{8, 1}, {12, 2}};
#else
    const std::vector<Size> sizes = {{8, 1}, {12, 2}, {30, 2}, {14, 3}};
#endif
    for (const Size& z : sizes) {
        const std::string prog = test::connectedProgram(z.decls, z.sites);
        SCOPED_TRACE(prog);
        test::ScratchDir dir;
        const Outcome grouped = check(dir, prog, std::nullopt, false, false);
        const Outcome plain = check(dir, prog, std::nullopt, false, true);
        expectSameOutcome(grouped, plain);
        EXPECT_EQ(plain.files.size(), size_t(z.sites * test::kErrorsPerSite) + 1);  // and the finished message
        if (HasFailure()) return;
    }
}

// Independent error sites of different shapes, each with errors that
// overlap: the enumeration passes over the filters above which no new error
// lies, and the later errors of each site must still come in the order of
// the plain enumeration, across every combination of the other sites.
TEST(EnumerationDiff, MixedSitesInTheirOrder) {
    const std::vector<std::string> shapes = {
        "let eK = vJ + (if vJ < 1 then true else 1) ;;",
        "let eK = (K + true, if false then K else true) ;;",
        "let eK x = if x then x + 1 else true ;;",
        "let eK = [K; true; vJ + 1] ;;",
    };
    const int programs = test::sized(8, 2);
    for (int seed = 1; seed <= programs; ++seed) {
        std::mt19937 rng{uint32_t(seed)};
        std::string prog = "let v0 = 1 ;;\nlet f0 x = x + v0 ;;\n";
        std::map<std::string, int> last{{"v", 0}, {"f", 0}};
        const int sites = 2 + seed % 2;
        for (int k = 1; k <= 3 * sites; ++k) {
            if (k % 3 == 0) {
                prog += instantiate(shapes[rng() % shapes.size()], k, last) + "\n";
            } else if (k % 3 == 1) {
                prog += instantiate("let vK = fJ vJ + K ;;", k, last) + "\n";
                last["v"] = k;
            } else {
                prog += instantiate("let fK x = if x < vJ then x + 1 else x ;;", k, last) + "\n";
                last["f"] = k;
            }
        }
        SCOPED_TRACE(prog);
        test::ScratchDir dir;
        const Outcome plain = check(dir, prog, std::nullopt, false, true);
        const Outcome grouped = check(dir, prog, std::nullopt, false, false);
        ASSERT_TRUE(plain.finished);
        expectSameOutcome(grouped, plain);
        if (HasFailure()) return;
    }
}

// A closed declaration whose group holds no error is walked once; later
// solves take what it left in the typing context. The error sites read
// such declarations through several levels (a value read through a
// function that reads another, a shadowed name, a letrec, a polymorphic
// binder instantiated twice), and in the last programs a declaration
// whose walk was taken that way later joins an error (the error sites read
// it, then an error runs through it), so that its walk must be redone.
TEST(EnumerationDiff, SummarisedDeclarations) {
    const std::string levels = "let v0 = 1 ;;\nlet f1 x = x + v0 ;;\nlet v2 = f1 v0 ;;\nlet g3 y = f1 y + v2 ;;\n"
                               "let v4 = g3 v2 + v0 ;;\n";
    const std::vector<std::string> programs = {
        levels + "let e5 = v4 + (if v2 < 1 then true else 1) ;;\nlet v6 = g3 v4 ;;\nlet e8 = g3 true ;;\n",
        levels + "let v2 = v4 + 1 ;;\nletrec h x = if x < v2 then x else h (x - 1) ;;\n"
                 "let e5 = h v4 + (if v2 < 1 then true else 1) ;;\nlet e6 = h 1 + (if v0 then 1 else 2) ;;\n",
        "let id x = x ;;\nlet p = (id 1, id true) ;;\nlet q = fst p + 1 ;;\n"
        "let e1 = q + (if snd p then true else 1) ;;\nlet e2 = id q + (if q < 1 then true else 1) ;;\n",
        // The first site reads a and r, whose walks are kept; then the sum
        // r + ... meets the Bool of a, and a and r join that error.
        "let a = true ;;\nlet b = 2 ;;\nlet r = a ;;\nlet e2 = b + (if r then true else 1) ;;\n"
        "let e3 = r + (if a then true else 1) ;;\n",
        "let a = 1 ;;\nlet r x = x + a ;;\nlet e1 = r 1 + (if a < 1 then true else 1) ;;\nlet a = r ;;\n"
        "let e3 = a 1 + (if true then a else 1) ;;\nlet e2 = r true ;;\n",
    };
#ifdef QX_REDUCED_SIZES
    // A polymorphic binder, and a declaration that joins an error.
    const std::vector<size_t> taken = {2, 3};
#else
    const std::vector<size_t> taken = {0, 1, 2, 3, 4};
#endif
    for (size_t i : taken) {
        expectSame(programs[i], std::nullopt, false);
        if (HasFailure()) return;
    }
}

// The solve of a hitting set of one group's errors also walks the groups
// that group reads with all their units, and may meet an error there that
// no found error explains (here a parameter declared twice, across a reader
// of the first declaration whose error the enumeration found first): the
// search goes on to it, with helpers or without.
TEST(EnumerationDiff, ErrorMetInAGroupWithoutFoundErrors) {
    const std::vector<std::string> programs = {
        "parameter q0 : Int ;;\nlet e2 = q0 + true ;;\nparameter q0 : Bool ;;\n",
        "type T0 = Int ;;\nparameter q0 : Int ;;\nlet e2 = q0 + true ;;\nconstant g3 : Int -> Bool ;;\n"
        "parameter q0 : Bool ;;\nlet e4 (x : Bool T0) = x ;;\n",
    };
    for (const std::string& prog : programs)
        for (int helpers : {0, 3}) {
            SCOPED_TRACE(prog + "helpers: " + std::to_string(helpers));
            test::ScratchDir dir;
            const std::string file = dir.write("prog.vrx", prog);
            const Outcome grouped = checkFile(dir, file, std::nullopt, false, false, kNoLimit, helpers);
            const Outcome plain = checkFile(dir, file, std::nullopt, false, true, kNoLimit, helpers);
            EXPECT_NE(plain.console.find("Parameter q0 declared twice"), std::string::npos);
            expectSameOutcome(grouped, plain);
        }
}

// Removing constraints can create an error: a value bound to an overloaded
// constant is fixed only by its uses, and a filter that drops them leaves
// the overloading pending at a top-level point.
TEST(EnumerationDiff, PendingTopLevelOverloading) {
    const std::string o = "constant o : 'a -> 'a with 'a in { Int, Bool } ;;\nlet g = o ;;\n";
    const std::string p = "constant p : 'a -> 'a -> 'a with 'a in { Int, Real } ;;\nlet h x = p x x ;;\n";
    std::vector<std::string> programs = {
        o + "let a = g 1 ;;\nlet e = 1 + true ;;\n",
        o + "let a = g 1 ;;\nlet b = g true ;;\nlet c = 2 + false ;;\n",
    };
#ifndef QX_REDUCED_SIZES
    for (const std::string& more : {
             p + "let u = h 1 ;;\nlet e = 1 + true ;;\n",
             o + "let a = g 1 + true ;;\nlet b = if true then 1 else false ;;\n",
             o + "let a = g 1 ;;\nlet e = a + (if a < 1 then true else 1) ;;\n",
             p + "let u = h 1 ;;\nlet e = u + (if u < 1 then true else 1) ;;\n",
         })
        programs.push_back(more);
#endif
    for (const std::string& prog : programs) {
#ifdef QX_REDUCED_SIZES
        for (bool subtyping : {false}) {
#else
        for (bool subtyping : {false, true}) {
#endif
            expectSame(prog, std::nullopt, subtyping);
            if (HasFailure()) return;
        }
    }
}

// The protocol corpus, every broken variant. The plain search runs first
// under a limit and only the variants it finishes are compared, with the
// grouped search with helpers and without; the grouped search gets far more
// time, so that a loaded machine does not cut it short.
// The reduced sizes take a few variants with one error each, which finish
// even in a slow build.
#ifdef QX_REDUCED_SIZES
const TimeLimit kPlainLimit = TimeLimit::fromInt(30000);
const TimeLimit kGroupedLimit = TimeLimit::fromInt(300000);
const std::map<std::string, std::vector<int>> kReducedVariants = {
    {"ring_election", {2, 4}}, {"two_phase_commit", {1, 3}}, {"ping_pong", {1, 3}}};
#else
const TimeLimit kPlainLimit = TimeLimit::fromInt(1000);
const TimeLimit kGroupedLimit = TimeLimit::fromInt(30000);
#endif

class CorpusDiff : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusDiff, BrokenVariants) {
    const std::filesystem::path corpus = std::filesystem::path(QX_SOURCE_DIR) / "bench" / "corpus";
    ASSERT_TRUE(std::filesystem::exists(corpus / (GetParam() + ".vrx")));
#ifdef QX_REDUCED_SIZES
    const std::vector<int> variants = kReducedVariants.at(GetParam());
#else
    const std::vector<int> variants = {1, 2, 3, 4, 5};
#endif
    test::ScratchDir dir;
    for (int n : variants) {
        const std::filesystem::path file = corpus / (GetParam() + "-broken-" + std::to_string(n) + ".vrx");
        if (!std::filesystem::exists(file)) break;
        SCOPED_TRACE(file.string());
        const Outcome plain = checkFile(dir, file.string(), std::nullopt, false, true, kPlainLimit);
        if (!plain.finished) continue;
        const Outcome grouped = checkFile(dir, file.string(), std::nullopt, false, false, kGroupedLimit);
        ASSERT_TRUE(grouped.finished) << "the plain search finished, the grouped one did not";
        expectSameOutcome(grouped, plain);
        // Without helpers the tests that no error is left run in the search.
        const Outcome alone = checkFile(dir, file.string(), std::nullopt, false, false, kGroupedLimit, 0);
        ASSERT_TRUE(alone.finished) << "the grouped search without helpers did not finish";
        expectSameOutcome(alone, plain);
    }
}

// With subtyping, where removing labels may make an error, the groups' test
// runs in slices beside the walk, and goes on where the last one stopped
// (even within the making of its hitting sets, which for the 48 errors of
// one application take longer than the walk): the search finds what the
// plain one finds, with helpers and without.
TEST(EnumerationDiff, SubtypingSearchesWithTheGroupsTestInSlices) {
    const std::filesystem::path source(QX_SOURCE_DIR);
    const std::filesystem::path corpus = source / "bench" / "corpus";
    const std::filesystem::path fixtures = source / "tests" / "driver" / "fixtures";
    std::vector<std::filesystem::path> files = {corpus / "raft_election-broken-1.vrx",
                                                corpus / "two_phase_commit-broken-2.vrx",
                                                fixtures / "many-errors-in-one-application.vrx"};
#ifndef QX_REDUCED_SIZES
    for (const char* name : {"clock_sync-broken-1", "token_ring-broken-1", "paxos-broken-2"})
        files.push_back(corpus / (std::string(name) + ".vrx"));
#endif
    test::ScratchDir dir;
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.string());
        const Outcome plain = checkFile(dir, file.string(), std::nullopt, true, true, TimeLimit::fromInt(30000));
        if (!plain.finished) continue;
        for (int helpers : {3, 0}) {
            const Outcome grouped = checkFile(dir, file.string(), std::nullopt, true, false, kGroupedLimit, helpers);
            ASSERT_TRUE(grouped.finished) << "the plain search finished, the grouped one did not";
            expectSameOutcome(grouped, plain);
        }
    }
}

void expectEndsWherePlainDoes(const std::string& fixture) {
    const std::string file = std::string(QX_SOURCE_DIR) + "/tests/driver/fixtures/" + fixture;
    test::ScratchDir dir;
    const Outcome plain = checkFile(dir, file, std::nullopt, false, true, TimeLimit::fromInt(30000));
    if (!plain.finished) GTEST_SKIP() << "the plain search did not end in time here";
    const Outcome grouped = checkFile(dir, file, std::nullopt, false, false, kGroupedLimit);
    ASSERT_TRUE(grouped.finished) << "the plain search finished, the grouped one did not";
    expectSameOutcome(grouped, plain);
}

// A filter passed over as holding no new error, where it holds no found
// error either, is solvable: it counts as solved, as the plain search's
// solve makes it, so that the folds after it leave out the filters that
// hold it. Here (the ring election with an extra argument in a recursive
// call) the plain search ends in about two seconds; the grouped one, had it
// not counted them, would have passed over tens of thousands of such
// filters more and taken about a minute.
TEST(EnumerationDiff, PassedOverFiltersCountAsSolved) {
#ifdef QX_REDUCED_SIZES
    GTEST_SKIP() << "the plain search takes too long in a slow build";
#endif
    expectEndsWherePlainDoes("ring_election-extra-argument.vrx");
}

// A filter that holds one above which no new error lies has none above it
// either: it is passed over without a solve. The plain search folds the
// filters under a found error fast (a hundred thousand a second) and keeps
// out the many that hold a solved one; the grouped one passes over such a
// filter instead, with the filters it would make, and then meets the many
// that hold it. Here (that ring election, its start sending to an unknown
// node as well) the plain search ends in about two seconds; the grouped
// one, had it solved groups for each of those (five thousand a second),
// would not have ended within minutes.
TEST(EnumerationDiff, FiltersAboveAPassedOverOneArePassedOverWithoutSolves) {
#ifdef QX_REDUCED_SIZES
    GTEST_SKIP() << "the plain search takes too long in a slow build";
#endif
    expectEndsWherePlainDoes("ring_election-start-to-unknown-node.vrx");
}

// Files whose later errors lie far along the enumeration, which the
// look-ahead reaches by passing over filters above which no new error lies:
// with helpers (which show that of them) the search finds what it finds
// without, in the same order and with the same files. (The reduced sizes
// take a small one, whose search without helpers is short.)
TEST(PassingOver, FindsTheErrorsOfTheSearchWithoutIt) {
#ifdef QX_REDUCED_SIZES
    const std::vector<std::string> names = {"ping_pong-broken-2"};
#else
    const std::vector<std::string> names = {"heartbeat-broken-2", "paxos-broken-3", "kv_store-broken-4"};
#endif
    test::ScratchDir dir;
    for (const std::string& name : names) {
        const std::filesystem::path file = std::filesystem::path(QX_SOURCE_DIR) / "bench" / "corpus" / (name + ".vrx");
        SCOPED_TRACE(file.string());
        const Outcome alone = checkFile(dir, file.string(), std::nullopt, false, false, kGroupedLimit, 0);
        ASSERT_TRUE(alone.finished) << "the grouped search without helpers did not finish";
        const Outcome helped = checkFile(dir, file.string(), std::nullopt, false, false, kGroupedLimit, 6);
        ASSERT_TRUE(helped.finished) << "the grouped search with helpers did not finish";
        expectSameOutcome(helped, alone);
    }
}

// The error reports of a console text, the timing line and what follows left out.
std::string reportsOf(const std::string& console) {
    const size_t end = std::min(console.find("[FINISHED IN"), console.find("[TIMER RAN OFF"));
    return console.substr(0, end);
}

// Where neither search ends in time (the corpus files whose errors overlap
// most), the one that got further found the other one's errors first, in
// the same order and with the same slice files; the grouped search takes
// helper processes for these.
TEST(UnfinishedSearches, AgreeOnWhatTheyFound) {
    const std::filesystem::path corpus = std::filesystem::path(QX_SOURCE_DIR) / "bench" / "corpus";
    const TimeLimit limit = TimeLimit::fromInt(test::sized(3000, 1200));
    test::ScratchDir dir;
    for (const char* name : {"ring_election-broken-1.vrx", "token_ring-broken-3.vrx"}) {
        SCOPED_TRACE(name);
        const std::string file = (corpus / name).string();
        const Outcome plain = checkFile(dir, file, std::nullopt, false, true, limit);
        const Outcome grouped = checkFile(dir, file, std::nullopt, false, false, limit);
        const std::string a = reportsOf(plain.console), b = reportsOf(grouped.console);
        const std::string& shorter = a.size() <= b.size() ? a : b;
        const std::string& longer = a.size() <= b.size() ? b : a;
        EXPECT_EQ(longer.substr(0, shorter.size()), shorter);
        EXPECT_NE(shorter.find("[ERROR("), std::string::npos);
        const auto& fewer = a.size() <= b.size() ? plain.files : grouped.files;
        const auto& more = a.size() <= b.size() ? grouped.files : plain.files;
        for (const auto& [fileName, contents] : fewer) {
            // The finished-message file says how each search ended.
            if (more.count(fileName) && contents != more.at(fileName) && fileName.find("finished") == std::string::npos)
                ADD_FAILURE() << fileName << " differs";
            if (!more.count(fileName)) ADD_FAILURE() << fileName << " is missing from the longer run";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Protocols, CorpusDiff,
#ifdef QX_REDUCED_SIZES
                         ::testing::Values("ring_election", "two_phase_commit", "ping_pong"),
#else
                         ::testing::Values("ring_election", "two_phase_commit", "heartbeat", "kv_store", "ping_pong",
                                           "reliable_broadcast", "token_ring", "paxos", "gossip", "clock_sync", "raft_election",
                                           "chandy_lamport", "bully_election", "ricart_agrawala", "three_phase_commit",
                                           "chain_replication", "vector_clocks", "dolev_strong", "pubsub_broker",
                                           "mutual_exclusion"),
#endif
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace qx
