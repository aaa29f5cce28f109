// Translating the definitions of small programs: parse, generate, solve and
// simplify with the real stages, then translate every definition's body
// with a context set up the way the program translation sets it up.
#pragma once
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../simplify/simplify_helpers.h"
#include "base/bigstack.h"
#include "constraints/gen_decs.h"
#include "constraints/initial_env.h"
#include "simplify/simplify.h"
#include "solver/uni_env.h"
#include "syntax/queries.h"
#include "translate/context.h"
#include "translate/translate.h"
#include "zarvo/ascii/writer.h"

namespace qx::test {

// The writer's text on one line: each line break and the indentation after
// it removed.
inline std::string asciiLine(const zarvo::zarvo_term& t) {
    std::string s = zarvo::toStringAsciiTerm("", t), out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\n') {
            out += s[i];
            continue;
        }
        while (i + 1 < s.size() && s[i + 1] == ' ') ++i;
    }
    return out;
}

// One translated definition: its name and its term, or the failure with
// what was printed before it.
struct Translated {
    std::string name;
    std::string text;     // the term, or KIND "message"
    std::string printed;  // written on the output stream while it ran
};

struct TranslationRun {
    tr::ConstantTerms constants;
    TranslationCells cells;
    std::ostringstream out;
    tr::TranslationContext ctx{constants, cells.freshNames, out};
    std::string failure;  // of a stage before the translation
    std::vector<Translated> results;
};

// The seven constants that every program translation knows.
inline void enterBuiltinConstants(tr::TranslationContext& ctx) {
    const std::pair<const char*, const char*> builtins[] = {{"inl", "inl"}, {"inr", "inr"}, {"isl", "isl"},
                                                             {"!", "bnot"},  {"fst", "pi1"}, {"snd", "pi2"},
                                                             {"eqof", "eqof"}};
    for (auto [name, opid] : builtins) ctx.constantArities[name] = tr::OperatorEntry{{tr::ArgPosition{{}, "x"}}, opid};
}

inline std::string outcomeText(const std::function<zarvo::zarvo_term()>& f) {
    try {
        return asciiLine(f());
    } catch (const StackExhausted&) {
        return "StackExhausted";
    } catch (const std::exception& e) {
        return failureText(e);
    }
}

// Every value definition of the program, in order; each earlier one is a
// generated definition over no parameters for the later ones. `setup` may
// add to the context before the first translation.
inline void translateProgram(TranslationRun& run, const std::string& source,
                             const std::function<void(tr::TranslationContext&)>& setup = {}) {
    Parsed p = parseSource(source);
    runWithLargeStack([&] {
        try {
            ConstraintCounters counters;
            EnvP initial = initialTypeEnv(counters);
            EnvP env = gen_decs(p.tree, std::nullopt, getImports(*p.tree), initial, counters, run.out);
            SolverSettings settings = makeSolverSettings();
            SolveResult solved = runSolver(false, settings, counters, env);
            if (std::holds_alternative<Unsolvable>(solved)) {
                run.failure = "not typable";
                return 0;
            }
            SimplifyContext sctx{run.cells, p.counters.label, run.out};
            TermP prog = simplify(sctx, p.tree);
            tr::TranslationContext& ctx = run.ctx;
            resetFreshNames(run.cells.freshNames, *prog);
            ctx.solvedEnvironment = solved;
            ctx.declaredParameters = collectParameters(*prog);
            enterBuiltinConstants(ctx);
            if (setup) setup(ctx);
            for (const TermP& file : prog->children) {
                for (const TermP& dec : file->children) {
                    if ((dec->kind != DEC_LET && dec->kind != DEC_LETR) || dec->children.size() != 1) continue;
                    const Term& bind = *dec->children[0];
                    if (bind.kind != BIND_DEC || bind.children.size() != 3) continue;
                    Translated t;
                    t.name = bind.children[0]->value;
                    run.out.str("");
                    ctx.usedParameters.clear();
                    t.text = outcomeText([&] { return tr::toZarvoTerm(bind.children[2], ctx); });
                    t.printed = run.out.str();
                    run.results.push_back(std::move(t));
                    ctx.userDefinitions[bind.children[0]->value] = {};
                }
            }
        } catch (const std::exception& e) {
            run.failure = failureText(e);
        }
        return 0;
    });
}

}  // namespace qx::test
