// Programs converted into their library objects by the real stages: the
// objects in order, object ids, the resets around a conversion and the
// failures of the walk.
#include <gtest/gtest.h>

#include "library_objects_helpers.h"
#include "translate/program.h"
#include "translate_helpers.h"

using namespace qx;
using namespace qx::test;

namespace {

struct Converted {
    std::vector<std::string> objects;
    std::string failure;
    bool streamUnset = false;
};

Converted convert(const std::string& source, const std::string& obid = "", const std::string& path = "prog.vrx") {
    TranslationRun run;
    tr::LibraryObjectContext lc{run.ctx};
    Converted c;
    Parsed p = parseSource(source);
    runWithLargeStack([&] {
        try {
            ConstraintCounters counters;
            EnvP env = gen_decs(p.tree, std::nullopt, getImports(*p.tree), initialTypeEnv(counters), counters, run.out);
            SimplifyContext sctx{run.cells, p.counters.label, run.out};
            TermP prog = simplify(sctx, p.tree);
            SolverSettings settings = makeSolverSettings();
            tr::ProgramConversion conv{lc, run.cells, settings, counters};
            c.objects = flat(tr::toZarvoProgram(conv, prog, env, false, obid, path));
            c.streamUnset = !run.cells.freshNames.idStream && run.cells.freshNames.usedIdentifiers.empty();
        } catch (const std::exception& e) {
            c.failure = failureText(e);
        }
        return 0;
    });
    return c;
}

}  // namespace

TEST(ToZarvoProgram, ObjectsInProgramOrder) {
    Converted a = convert("let x = 3;;", "7");
    EXPECT_EQ(a.objects, (std::vector<std::string>{
                             "{!abstraction:OPID}({!condition_cons:OPID}();{x:OPID,7:o}();{natural_number:OPID,3:n}())",
                             "{!theorem:OPID,x_wf:t}({member:OPID}({int:OPID}();{x:OPID,7:o}()))"}));
    EXPECT_TRUE(a.streamUnset);

    Converted b = convert("constant c : Int;; let x = c;;");
    EXPECT_EQ(b.objects, (std::vector<std::string>{
                             "{!abstraction:OPID}({!condition_cons:OPID}();{x:OPID}();{c:OPID}())",
                             "{!theorem:OPID,x_wf:t}({member:OPID}({int:OPID}();{x:OPID}()))"}));

    // A later definition refers to the earlier one by its instance term.
    Converted c = convert("let x = 1;; let y = x;;");
    ASSERT_EQ(c.objects.size(), 4u);
    EXPECT_EQ(c.objects[2], "{!abstraction:OPID}({!condition_cons:OPID}();{y:OPID}();{x:OPID}())");

    EXPECT_EQ(convert("").objects, std::vector<std::string>{});
}

TEST(ToZarvoProgram, UntypableProgramsStopBeforeAnyDeclaration) {
    Converted u = convert("let x = 1 + true;;");
    EXPECT_EQ(u.failure, "Impossible \"the piece of code should be typable\"");
    EXPECT_TRUE(u.objects.empty());
}
