// Times the translation of every definition of generated programs of 2,000
// and 20,000 definitions into Zarvo terms and prints the ratio of the two
// times (it must stay at most 12: linear cost). The programs are parsed,
// checked, solved and simplified by the real stages first (not timed); the
// class and message forms are added as built trees with recorded types.
//
// usage: bench_translate [--smoke]
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "base/bigstack.h"
#include "best_of_three.h"
#include "child_process.h"
#include "generated_program.h"
#include "simplify/simplify.h"
#include "syntax/queries.h"
#include "temp_input.h"
#include "translate/translate.h"

using namespace qx;

namespace {

// Definition i takes form i % 8, so the mix is the same at both sizes and every name is distinct
// through its number. The last form is the only one that uses another definition: i - 7 is the
// preceding multiple of 8, so definition 15 is "let e15 = a8 1 2", and a8 already stands above it.
std::string program(int n) {
    std::string s = "specification bench\n\nparameter p : Int ;;\n";
    for (int i = 0; i < n; ++i) {
        std::string k = std::to_string(i);
        switch (i % 8) {
            case 0: s += "let a" + k + " = \\x. \\y. if x = y then (x, y + " + k + ") else (y, x * 2) ;;\n"; break;
            case 1: s += "let f" + k + " x = let z = x + 1 in z < 3 & z >= 2 or true ;;\n"; break;
            case 2: s += "let l" + k + " = [" + k + "; 2; 3; 4; 5; 6; 7; 8] ++ [p] ;;\n"; break;
            case 3: s += "let g" + k + " = letrec h = \\n. if n = 0 then 1 else n * h (n - 1) in h 5 ;;\n"; break;
            case 4: s += "let b" + k + " = \\s. case s of {} => 0 of {x} => x of _ => 1 ;;\n"; break;
            case 5: s += "let c" + k + " = \\l. case l of [] => 0 of x . xs => x + fst (x, 2) ;;\n"; break;
            case 6: s += "let d" + k + " = {1; 2; 3; p} ;;\n"; break;
            default: s += "let e" + k + " = a" + std::to_string(i - 7) + " 1 2 ;;\n"; break;
        }
    }
    return s;
}

// Built trees of the forms the checker does not reach here: a message, a
// base class, a composition of three classes and a case over messages.
struct Extra {
    TermList trees;
    // Node label and type; each tree adds two entries, for its message and its message pattern.
    std::vector<std::pair<int32_t, ItyP>> types;
};

// Builds n case trees that never pass through the checker. Labels count up from firstLabel in a
// local copy, so the caller's label counter does not advance.
Extra extraForms(int n, int32_t firstLabel) {
    Extra x;
    int32_t label = firstLabel;
    // Arguments are evaluated before the call, so children take their labels before their parent.
    auto node = [&](uint8_t kind, TermList cs, std::string v = "") {
        return mk_term(kind, label++, std::move(v), {}, {}, std::move(cs));
    };
    auto var = [&](const std::string& v) { return node(EXP_ATEXP, {node(ATEXP_ID, {node(ID_VID, {}, v)})}); };
    auto pvar = [&](const std::string& v) { return node(PAT_ATPAT, {node(ATPAT_ID, {node(ID_VID, {}, v)})}); };
    ItyP intTy = mkItyCon(mkItySeqSeq({}, 0), mkItyConNam("Int", true, 0));
    for (int i = 0; i < n; ++i) {
        // With firstLabel 100, the atoms take 100, the three nodes of var("v") 101 to 103, and the
        // message itself 104, the label its type is recorded under.
        TermP msg = node(ATEXP_MSG, {node(ATOMS_ATOMS, {}, "a```b"), var("v")});
        x.types.push_back({msg->label, intTy});
        TermP base = node(ATEXP_ABASE, {node(ATOMSL_S, {node(ATOMS_ATOMS, {}, "a"), node(ATOMS_ATOMS, {}, "b")}), var("l")});
        TermP comp = node(EXP_COMP, {var("f"), node(EXP_ATEXP, {base}), var("c"), var("d"), node(EXP_ATEXP, {node(ATEXP_BAG, {})})}, "FCPO");
        TermP mp = node(CASEPAT_MSG, {node(ATOMS_ATOMS, {}, "a"), pvar("w")});
        x.types.push_back({mp->label, intTy});
        TermP cs = node(EXP_CASE, {node(EXP_ATEXP, {msg}),
                                   node(MATCH_M, {node(MRULE_M, {mp, comp}),
                                                  node(MRULE_M, {node(CASEPAT_PAT, {node(PAT_ATPAT, {node(ATPAT_WILD, {})})}),
                                                                 node(EXP_ATEXP, {node(ATEXP_PRIOR, {var("c")})})})})});
        x.trees.push_back(cs);
    }
    return x;
}

struct Sample {
    // A child that reports nothing leaves this value, so any real sample beats it when the fastest
    // is chosen.
    double seconds = 1e30;
    size_t terms = 0;
    long peakKiB = 0;
};

// Runs all stages on one input, but seconds covers only the translation loops. An exit in here
// ends the child before it writes its sample, and the parent then gets a default one.
Sample translateOnce(const std::string& file, int n) {
    Sample s;
    runWithLargeStack([&] {
        bench::GeneratedProgram g(file);
        SolverSettings settings = makeSolverSettings();
        SolveResult solved = runSolver(false, settings, g.constraintCounters, g.generate());
        if (!std::holds_alternative<Solved>(solved)) {
            std::cerr << "the benchmark program is not typable\n";
            std::exit(2);
        }
        TranslationCells cells;
        SimplifyContext sctx{cells, g.counters.label, g.console};
        TermP prog = simplify(sctx, g.tree);
        // One extra tree per eight definitions, 250 for 2,000 and 2,500 for 20,000, keeps the
        // extra work in proportion to the size.
        Extra extra = extraForms(n / 8, g.counters.label.peek());
        RunMaps& maps = *std::get<Solved>(solved).uni.run;
        // Each recorded type is reached in two steps, label to type variable and variable to type.
        // The variables count up from 536,870,912; a number the solver had already bound would be
        // overwritten. The maps are filled before ctx receives solved.
        int32_t v = 1 << 29;
        for (auto& [label, ty] : extra.types) {
            maps.labTypes[label] = {v, label};
            maps.uni.tyvarSubst[v++] = ty;
        }
        const tr::ConstantTerms constants;
        tr::TranslationContext ctx(constants, cells.freshNames, g.console);
        resetFreshNames(cells.freshNames, *prog);
        ctx.solvedEnvironment = solved;
        ctx.declaredParameters = collectParameters(*prog);
        ctx.constantArities["fst"] = tr::OperatorEntry{{tr::ArgPosition{{}, "x"}}, "pi1"};

        auto t0 = std::chrono::steady_clock::now();
        // Source order matters: userDefinitions gets a binding's entry only after its translation,
        // so e7 is translated when a0 is already entered. Clearing usedParameters first keeps one
        // binding's parameters out of the next one's entry.
        for (const TermP& dec : prog->children.front()->children) {
            if (dec->kind != DEC_LET || dec->children.size() != 1) continue;
            const Term& bind = *dec->children[0];
            if (bind.kind != BIND_DEC) continue;
            ctx.usedParameters.clear();
            // The term is destroyed at the end of each pass, so that cost is timed too.
            zarvo::zarvo_term t = tr::toZarvoTerm(bind.children[2], ctx);
            ctx.userDefinitions[bind.children[0]->value] = std::vector<std::string>(ctx.usedParameters.begin(), ctx.usedParameters.end());
            ++s.terms;
        }
        for (const TermP& x : extra.trees) {
            zarvo::zarvo_term t = tr::toZarvoTerm(x, ctx);
            ++s.terms;
        }
        auto t1 = std::chrono::steady_clock::now();
        s.seconds = std::chrono::duration<double>(t1 - t0).count();
        return 0;
    });
    return s;
}

// The peak memory is that of the whole child, parsing and solving included, unlike the time.
Sample measure(const std::string& file, int n) {
    return bench::inChildProcessWithPeak<Sample>([&] { return translateOnce(file, n); });
}

void report(int size, const Sample& s) {
    std::printf("translate, %d definitions: %.3f s (%zu terms), peak memory %.1f MiB\n", size, s.seconds, s.terms,
                double(s.peakKiB) / 1024.0);
}

}  // namespace

// The smoke option is taken first because the sizes, the number of rounds and the goal all depend
// on it.
int main(int argc, char** argv) {
    bench::takeSmokeOption(argc, argv);
    const int smallN = bench::sized(2000, 100), largeN = bench::sized(20000, 1000);
    const std::string small = qx::bench::tempInputPath("translate_small");
    const std::string large = qx::bench::tempInputPath("translate_large");
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // child reads it.
    std::ofstream(small, std::ios::binary) << program(smallN);
    std::ofstream(large, std::ios::binary) << program(largeN);
    const auto [s, l] =
        bench::bestOfThree([&] { return measure(small, smallN); }, [&] { return measure(large, largeN); });
    std::filesystem::remove(small);
    std::filesystem::remove(large);
    // The sizes differ by a factor of 10, so 0.010 s against 0.115 s gives 11.5 and passes. If
    // every small run failed, s.seconds would be 1e30 and the ratio near 0, which is why the term
    // counts are tested as well, even in a smoke run.
    double ratio = l.seconds / s.seconds;
    report(smallN, s);
    report(largeN, l);
    std::printf("ratio: %.2f (limit 12)\n", ratio);
    // A child that dies reports no terms.
    return bench::goalMet(ratio <= 12.0) && s.terms > 0 && l.terms > 0 ? 0 : 1;
}
