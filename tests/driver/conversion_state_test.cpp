// A conversion starts from fresh state whatever an earlier one left: after
// a conversion that fails halfway, the same process converts a program into
// exactly the objects that a fresh process makes of it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "../slicer/slicer_helpers.h"
#include "constraints/initial_env.h"
#include "driver/convert.h"
#include "driver/slicer.h"
#include "simplify/simplify.h"
#include "translate/program.h"
#include "zarvo/ascii/writer.h"

namespace qx {
namespace {

// What start-up makes, for conversions in this process.
struct Process {
    int fd = ::open("/dev/null", O_WRONLY);
    OutStream out{fd};
    OutStreamView view{out};
    tr::ConstantTerms constants;
    TranslationCells translationCells;
    ProgramCells cells;
    tr::TranslationContext translation{constants, translationCells.freshNames, view};
    RunConfig config;
    DriverContext ctx{out, cells, config, &translationCells, &translation};

    Process() { cells.check.initialTypeEnv = initialTypeEnv(cells.counters); }
    ~Process() { ::close(fd); }

    SlicerResult check(const std::string& file) {
        return runSlicer(cells, out, false, false, std::nullopt, std::nullopt, {file}, TimeLimit::fromInt(1000),
                         false);
    }
    std::string convert(const std::string& file) {
        const SlicerResult r = check(file);
        EXPECT_TRUE(r.ok) << file;
        std::string text;
        for (const auto& o : convertCheckedProgram(ctx, r.checkedTree, r.env, config, file))
            text += zarvo::toStringAsciiTerm("", o) + "\x04\n";
        return text;
    }
};

// Infix operators, a parameter, pattern declarations, local definitions:
// every table and fresh name of the conversion is used.
const char* const kProgram =
    "let infix 5 plus x y = x + y + 1;;\n"
    "parameter p : Int;;\n"
    "let (a, b) = (p, 2);;\n"
    "let g z = let (u, v) = (z, a) in u plus v plus b;;\n"
    "let h = \\w. [w; g w];;\n";

TEST(ConversionState, AFailedConversionLeavesNothingForTheNext) {
    test::ScratchDir dir;
    const std::string good = dir.write("good.vrx", kProgram);
    const std::string other = dir.write("other.vrx",
                                        "parameter q : Int;;\n"
                                        "let (c, d) = (q, [q]);;\n"
                                        "let k y = let (e, f) = (y, c) in e + f;;\n");
    std::string fresh;
    {
        Process p;
        fresh = p.convert(good);
        EXPECT_NE(fresh.find("{!theorem:OPID,g_wf:t}"), std::string::npos);
    }
    Process p;
    // A conversion that fails after translating the declarations of other:
    // its simplified program with an unparsable declaration at the end.
    const SlicerResult r = p.check(other);
    ASSERT_TRUE(r.ok);
    SimplifyContext sc{p.translationCells, p.cells.terms.label, p.view};
    const TermP simplified = simplify(sc, r.checkedTree);
    TermList files = simplified->children;
    TermList decs = files.back()->children;
    decs.push_back(mk_term(DEC_PARSE, 0, "", {}, {}, {}));
    files.back() = mk_term(files.back()->kind, files.back()->label, files.back()->value, {}, {}, decs);
    const TermP broken = mk_term(simplified->kind, simplified->label, "", {}, {}, files);
    SolverSettings settings = makeSolverSettings();
    tr::LibraryObjectContext objects(p.translation);
    tr::ProgramConversion conv{objects, p.translationCells, settings, p.cells.counters};
    EXPECT_THROW(tr::toZarvoProgram(conv, broken, r.env, false, "", other), Impossible);
    // And one that fails in the simplifier, on an unparsable file.
    const SlicerResult bad = p.check(dir.write("bad.vrx", "let x = ;;\n"));
    EXPECT_THROW(convertCheckedProgram(p.ctx, bad.checkedTree, bad.env, p.config, "bad.vrx"), Impossible);
    EXPECT_EQ(p.convert(good), fresh);
    EXPECT_EQ(p.convert(good), fresh);
}

}  // namespace
}  // namespace qx
