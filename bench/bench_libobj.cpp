// Times the library objects of every definition of a solved program of
// 2,000 and 20,000 definitions (values, polymorphic functions, class-valued
// functions with class arguments, pattern bindings sharing one generated
// binder name, bodies that use parameters), from the index of the solved
// environment to the last object; the solver run is not timed. Prints the
// ratio of the two times: it must stay at most 12 (linear cost).
//
// usage: bench_libobj [--smoke]
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "base/bigstack.h"
#include "child_process.h"
#include "constraints/counters.h"
#include "constraints/initial_env.h"
#include "simplify/nodes.h"
#include "smoke.h"
#include "translate/library_objects.h"

using namespace qx;

namespace {

ItyP base(const std::string& n) { return mkItyCon(mkItySeqSeq({}, 0), mkItyConNam(n, true, 0)); }
ItyP app(ItyList args, const std::string& n) {
    return mkItyCon(mkItySeqSeq(std::move(args), 0), mkItyConNam(n, false, 0));
}
// The type variables in vars are the ones the scheme binds; with the default empty set the type is
// monomorphic.
Scheme poly(ItyP t, std::set<int32_t> vars = {}) { return VPoly{mkBound(Bound{{}, {}, std::move(vars)}), std::move(t), emptyDeferred()}; }
// Wraps a single binding as an environment of its own, with the same 1 given to mkEnvDep for each
// binder.
EnvP binder(const std::string& id, Scheme s) {
    return mkEnvDep(mkEnv(EnvBin{BindVid{id, std::move(s)}, Origin::USERCODE}), 1);
}

// The binder is the name bound in the solved environment, and name is the definition's own. They
// differ only for pattern bindings, as with _new1 and b3.
struct Definition {
    std::string binder, name;
    TermP body;
};

// Plain numbers only, since a child process hands the result back to main. The huge starting time
// makes the first round always replace it.
struct Sample {
    double seconds = 1e30;
    size_t objects = 0;
};

Sample run(int n) {
    Sample s;
    runWithLargeStack([&] {
        ConstraintCounters counters;
        counters.reset();
        // The initial type environment comes first, followed by one part per definition in the
        // order of defs.
        std::vector<EnvP> parts{initialTypeEnv(counters)};
        std::vector<Definition> defs;
        const int params = 20;
        for (int i = 0; i < n; ++i) {
            std::string k = std::to_string(i);
            // Bodies cycle through the parameters: definition 43 uses p3. The names must match
            // those registered before the clock starts.
            TermP use = simp::varExp("p" + std::to_string(i % params));
            switch (i % 4) {
                case 0:
                    parts.push_back(binder("v" + k, poly(base("Int"))));
                    defs.push_back({"v" + k, "v" + k, use});
                    break;
                case 1:
                    // Variables 7 and 9 both appear in the type and in the bound set, which makes
                    // the function polymorphic in each.
                    parts.push_back(binder("f" + k, poly(mkArrowIty(0, mkItyVar(7, kNeq), app({mkItyVar(7, kNeq), mkItyVar(9, kNeq)}, "*")), {7, 9})));
                    defs.push_back({"f" + k, "f" + k, simp::fresh(EXP_LAMBDA, {simp::idPat("x"), use})});
                    break;
                case 2: {
                    ItyP cls = app({base("Int")}, "Class");
                    parts.push_back(binder("c" + k, poly(mkArrowIty(0, cls, mkArrowIty(0, base("Bool"), cls)))));
                    defs.push_back({"c" + k, "c" + k, use});
                    break;
                }
                default:
                    // A quarter of the definitions share this binder, 5,000 of 20,000, so a lookup
                    // whose cost grows with the number of bindings of one name would show in the
                    // ratio.
                    parts.push_back(binder("_new1", poly(base("Bool"))));
                    defs.push_back({"_new1", "b" + k, use});
                    break;
            }
        }
        SolverSettings settings = makeSolverSettings();
        // Solving is finished before the clock starts, so its cost cannot hide or inflate that of
        // the objects.
        SolveResult solved = runSolver(false, settings, counters, list2env(parts));

        tr::ConstantTerms k;
        FreshNameCells fresh;
        fresh.idStream = IdStream{};
        std::ostringstream out;
        tr::TranslationContext tc{k, fresh, out};
        tr::LibraryObjectContext lc{tc};
        for (int i = 0; i < params; ++i) {
            // Covers p0 to p19, every name that i % params can produce above, with both a type and
            // a declaration.
            lc.parameterTypes["p" + std::to_string(i)] = poly(base("Int"));
            tc.declaredParameters.insert("p" + std::to_string(i));
        }
        auto t0 = std::chrono::steady_clock::now();
        // Inside the timed span, because taking over the solved environment is part of the
        // measured cost.
        lc.setSolveResult(std::move(solved));
        for (const auto& d : defs) {
            // The body is passed as a raw pointer, so defs has to keep the terms alive until the
            // loop ends.
            tr::DefinitionToConvert c{std::nullopt, d.binder, d.name, std::nullopt, 1, d.body.get(), k.unitValue, false};
            s.objects += tr::mkLibraryObjects(lc, c).size();
            // Emptied after each definition so that the next one does not start with the
            // parameters of those before it.
            tc.usedParameters.clear();
        }
        s.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        return 0;
    });
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    bench::takeSmokeOption(argc, argv);
    const int smallN = bench::sized(2000, 100), largeN = bench::sized(20000, 1000);
    Sample small, large;
    for (int round = 0, rounds = bench::smokeRun() ? 1 : 5; round < rounds; ++round) {
        // Each run has its own process, so memory left by one cannot affect the next, and the
        // sizes alternate so that a busy spell of the machine falls on both.
        Sample a = bench::inChildProcess<Sample>([&] { return run(smallN); });
        Sample b = bench::inChildProcess<Sample>([&] { return run(largeN); });
        // Each size keeps its own fastest run, so the two minima may come from different rounds.
        if (a.seconds < small.seconds) small = a;
        if (b.seconds < large.seconds) large = b;
    }
    double ratio = large.seconds / small.seconds;
    std::printf("library objects, %d definitions: %.4f s (%zu objects)\n", smallN, small.seconds, small.objects);
    std::printf("library objects, %d definitions: %.4f s (%zu objects)\n", largeN, large.seconds, large.objects);
    std::printf("ratio: %.2f (limit 12)\n", ratio);
    // A run that yields no objects fails whatever its ratio, since times for no work would show
    // nothing.
    return bench::goalMet(ratio <= 12.0) && small.objects > 0 && large.objects > 0 ? 0 : 1;
}
