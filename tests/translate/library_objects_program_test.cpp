// Library objects of small programs run through the real stages: parse,
// constraint generation, solver, simplifier and translation of the bodies.
#include <gtest/gtest.h>

#include "library_objects_helpers.h"
#include "constraints/print_ity.h"
#include "translate/declaration_tables.h"
#include "translate_helpers.h"

using namespace qx;
using namespace qx::test;

namespace {

// True for the kinds that enter names into the tables. The caller passes these to declareNames and
// makes no objects from them.
bool declares(const Term& d) {
    switch (d.kind) {
        case DEC_CONS:
        case DEC_OCONS:
        case DEC_EQTYCON:
        case DEC_TYCON:
        case DEC_ETPARAM:
        case DEC_TYPARAM:
        case DEC_PARAM: return true;
        default: return false;
    }
}

// The objects of every value definition in order, as flat texts, or the
// failure of a stage. Declarations of names fill the tables; `inspect`
// sees the tables at the end.
std::vector<std::string> programObjects(const std::string& source,
                                        const std::function<void(tr::LibraryObjectContext&)>& inspect = {}) {
    TranslationRun run;
    tr::LibraryObjectContext lc{run.ctx};
    std::vector<std::string> objects;
    Parsed p = parseSource(source);
    runWithLargeStack([&] {
        // Failures become text inside the callback. Objects made before the failure stay in the
        // list and the message follows as its last entry.
        try {
            ConstraintCounters counters;
            // Constraints are generated and solved on the parsed tree; the simplified tree made
            // below serves only the translation.
            EnvP env = gen_decs(p.tree, std::nullopt, getImports(*p.tree), initialTypeEnv(counters), counters, run.out);
            SolverSettings settings = makeSolverSettings();
            SolveResult solved = runSolver(false, settings, counters, env);
            SimplifyContext sctx{run.cells, p.counters.label, run.out};
            TermP prog = simplify(sctx, p.tree);
            // This takes the simplified program, so it has to follow simplify, and it comes before
            // any body is translated.
            resetFreshNames(run.cells.freshNames, *prog);
            run.ctx.solvedEnvironment = solved;
            lc.setSolveResult(solved);
            enterBuiltinConstants(run.ctx);
            // The tables fill up while the program is walked, so a definition is translated with
            // the declarations above it and not with those below.
            for (const TermP& file : prog->children) {
                for (const TermP& dec : file->children) {
                    if (declares(*dec)) {
                        tr::declareNames(lc, *dec);
                        continue;
                    }
                    if ((dec->kind != DEC_LET && dec->kind != DEC_LETR) || dec->children.size() != 1) continue;
                    const Term& bind = *dec->children[0];
                    // The three children are name, parameters and right side. Bindings by pattern
                    // are passed over and make no objects.
                    if (bind.kind != BIND_DEC || bind.children.size() != 3) continue;
                    // Cleared for each definition, so that parameters used by an earlier body are
                    // not carried over into this one.
                    run.ctx.usedParameters.clear();
                    zarvo::zarvo_term rhs = tr::toZarvoTerm(bind.children[2], run.ctx);
                    // The body is passed as a plain pointer, which stays valid because prog holds
                    // the tree throughout the loop. The binding's name serves both as binder and
                    // as the name of the objects.
                    tr::DefinitionToConvert d{std::nullopt, bind.children[0]->value, bind.children[0]->value,
                                              std::nullopt, 1, bind.children[2].get(), rhs, false};
                    for (auto& o : tr::mkLibraryObjects(lc, d)) objects.push_back(flat(o));
                }
            }
            // Has to run before lc goes out of scope, and is not reached when a stage has thrown.
            if (inspect) inspect(lc);
        } catch (const std::exception& e) {
            objects.push_back(failureText(e));
        }
        return 0;
    });
    return objects;
}

}  // namespace

TEST(LibraryObjectsProgram, DefinitionsOfCheckedPrograms) {
    // The universe over which a type variable is quantified. A declared type parameter ranges over
    // vatype with level i instead, as in the last row.
    const std::string U = "{universe:OPID,i':l}()";
    struct Case {
        const char* source;
        std::vector<std::string> expected;  // "" where the text is not checked
    };
    // Each definition gives two objects, its abstraction and then the theorem about its type,
    // named with _wf; declarations give none. In the second row A is quantified first and the type
    // variable becomes B because A is taken. Only A is an operand of f there. In the row with two
    // bindings of p, the theorem quantifies p over bool, the type of the later parameter, not over
    // the Int of the earlier definition.
    std::vector<Case> cases{
        {"let x = 3;;",
         {"{!abstraction:OPID}({!condition_cons:OPID}();{x:OPID}();{natural_number:OPID,3:n}())",
          "{!theorem:OPID,x_wf:t}({member:OPID}({int:OPID}();{x:OPID}()))"}},
        // The type variable is not named after the parameter A.
        {"parameter A : Int;; let f = \\x. (A, x);;",
         {"",
          "{!theorem:OPID,f_wf:t}({uall:OPID}({int:OPID}();{bound_id:OPID,A:v}({uall:OPID}(" + U +
              ";{bound_id:OPID,B:v}({member:OPID}({function:OPID}({variable:OPID,B:v}();{bound_id:OPID,:v}({product:"
              "OPID}({int:OPID}();{bound_id:OPID,:v}({variable:OPID,B:v}()))));{f:OPID}({variable:OPID,A:v}())))))))"}},
        // A constant's use is its operator; the constant makes no object.
        {"constant c : Int;; let x = c;;",
         {"{!abstraction:OPID}({!condition_cons:OPID}();{x:OPID}();{c:OPID}())",
          "{!theorem:OPID,x_wf:t}({member:OPID}({int:OPID}();{x:OPID}()))"}},
        // Counts follow program order: each takes its own binding.
        {"let x = 1;; let x = true;;",
         {"", "{!theorem:OPID,x_wf:t}({member:OPID}({int:OPID}();{x:OPID}()))", "",
          "{!theorem:OPID,x_wf:t}({member:OPID}({bool:OPID}();{x:OPID}()))"}},
        {"let p = 1;; parameter p : Bool;; let y = p;;",
         {"", "", "",
          "{!theorem:OPID,y_wf:t}({uall:OPID}({bool:OPID}();{bound_id:OPID,p:v}({member:OPID}({bool:OPID}();{y:"
          "OPID}({variable:OPID,p:v}())))))"}},
        // The type parameter that p's domain names is quantified first.
        {"parameter t : Type;; parameter p : t;; let f = p;;",
         {"",
          "{!theorem:OPID,f_wf:t}({uall:OPID}({vatype:OPID,i:l}();{bound_id:OPID,t:v}({uall:OPID}({variable:OPID,t:v}"
          "();{bound_id:OPID,p:v}({member:OPID}({variable:OPID,t:v}();{f:OPID}({variable:OPID,p:v}();{variable:OPID,"
          "t:v}())))))))"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got = programObjects(c.source);
        // The last text is shown because it is the failure message when a stage has thrown.
        ASSERT_EQ(got.size(), c.expected.size()) << c.source << "\n" << (got.empty() ? "" : got.back());
        for (size_t i = 0; i < got.size(); ++i) {
            if (c.expected[i].empty()) continue;
            EXPECT_EQ(got[i], c.expected[i]) << c.source;
        }
    }
}

TEST(LibraryObjectsProgram, DeclarationsFillTheTables) {
    std::vector<std::string> objs = programObjects(
        "constant f (x : Int; g [a : Int; b : Int] : Int) : Int;; constant f : Int;; constant e () : Int;;"
        "parameter t : Type;; parameter q : Int;; let q2 = 1;;",
        [](tr::LibraryObjectContext& lc) {
            // binderCounts counts the declarations of a name: f is declared twice and q once, and
            // the inner names of g do not matter. The arity entry, in contrast, is overwritten by
            // each declaration.
            EXPECT_EQ(lc.binderCounts.at("f"), 2);
            EXPECT_TRUE(lc.tr.constantArities.at("f").positions.empty());  // the last declaration's
            EXPECT_TRUE(lc.tr.constantArities.at("e").positions.empty());
            EXPECT_EQ(lc.binderCounts.at("q"), 1);
            EXPECT_FALSE(lc.binderCounts.count("t"));
            EXPECT_EQ(lc.tr.constantArities.at("q").opid, "q");
            EXPECT_TRUE(lc.parameterTypes.count("t") && lc.tr.declaredParameters.count("t"));
        });
    // Both objects come from q2, the one definition in the source.
    EXPECT_EQ(objs.size(), 2u);
    programObjects("constant f (x : Int; g [a : Int; b : Bool] : Int) : Int;;", [](tr::LibraryObjectContext& lc) {
        const auto& ps = lc.tr.constantArities.at("f").positions;
        // An assertion that ends the callback on a mismatch, so that the indexing below stays in
        // range.
        ASSERT_EQ(ps.size(), 2u);
        EXPECT_EQ(ps[0].base, "x");
        EXPECT_TRUE(ps[0].binders.empty());
        EXPECT_EQ(ps[1].base, "g");
        EXPECT_EQ(ps[1].binders, (std::vector<std::string>{"a", "b"}));
    });
    // Type parameters get their kinds: Type -> Type -> Type for two.
    Scheme k = tr::kindScheme(2);
    ItyP type = app(seq({}), name("Type", false));
    // The arrows nest to the right, so two parameters give Type -> (Type -> Type). The types are
    // compared by their printed text.
    EXPECT_EQ(toStringIty(*std::get<VPoly>(k).ity), toStringIty(*arrow(type, arrow(type, type))));
}
