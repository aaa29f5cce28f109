// A conversion starts from fresh state whatever an earlier one left: after
// a conversion that fails halfway, the same process converts a program into
// exactly the objects that a fresh process makes of it.
#include <gtest/gtest.h>

#include "../slicer/slicer_helpers.h"
#include "check_process.h"
#include "simplify/simplify.h"
#include "translate/program.h"

namespace qx {
namespace {

using test::Process;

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
