// The error enumeration through independent groups against the plain
// enumeration, which solves every filter on the whole environment: on many
// small generated programs both print the same reports in the same order and
// write the same slice files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../common/test_sizes.h"
#include "../slicer/slicer_helpers.h"
#include "constraints/initial_env.h"
#include "driver/slicer.h"

namespace qx {
namespace {

// The text with every count of milliseconds ("12ms") as "Nms".
std::string maskTimes(const std::string& text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        size_t j = i;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
        if (j > i && text.compare(j, 2, "ms") == 0) {
            out += "N";
        } else {
            out.append(text, i, std::max(j, i + 1) - i);
            j = std::max(j, i + 1);
        }
        i = j;
    }
    return out;
}

struct Outcome {
    std::string console;                        // timings masked
    std::map<std::string, std::string> files;  // name -> contents
};

// Both runs read the same files, so that the file names in the reports agree.
Outcome check(const test::ScratchDir& dir, const std::string& prog, const std::optional<std::string>& lib,
              bool subtyping, bool plain) {
    std::filesystem::remove_all(dir.path() / "out");
    const std::string progFile = dir.write("prog.vrx", prog);
    std::optional<std::string> libFile;
    if (lib) libFile = dir.write("lib.vrx", *lib);
    std::filesystem::create_directory(dir.path() / "out");
    test::CapturedOut out;
    ProgramCells cells;
    cells.check.initialTypeEnv = initialTypeEnv(cells.counters);
    cells.plainEnumeration = plain;
    runSlicer(cells, out.stream(), false, true, (dir.path() / "out" / "p.el").string(), libFile, {progFile},
              TimeLimit::fromInt(int64_t(1) << 40), subtyping);
    Outcome o;
    o.console = maskTimes(out.text());
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "out")) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        o.files[entry.path().filename().string()] = text.str();
    }
    return o;
}

void expectSame(const std::string& prog, const std::optional<std::string>& lib, bool subtyping) {
    SCOPED_TRACE(prog);
    test::ScratchDir dir;
    const Outcome grouped = check(dir, prog, lib, subtyping, false);
    const Outcome plain = check(dir, prog, lib, subtyping, true);
    EXPECT_EQ(grouped.console, plain.console);
    EXPECT_EQ(grouped.files, plain.files);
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

}  // namespace
}  // namespace qx
