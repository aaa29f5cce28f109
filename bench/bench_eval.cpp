// Evaluator throughput: counts down from N over a small library, with a
// tail-recursive definition (every step nests a continuation), with the
// same function written through ycomb, and building the list [N; ...; 1]
// that the full evaluation, the library stripping and the printer then
// walk, for N = 100,000 and 1,000,000. Prints the steps taken, the time,
// the steps per second and the peak memory of the process. Fails when a
// large countdown takes more than 12 times as long as the small one, or
// when a result is wrong. Then programs nested N deep, as a session line
// converts them (let x = 0 in let x = 0 in ... x, whose binders the
// unfolding of "let" renames, and if true then ... else 2), for N = 2,000
// and 20,000: every step substitutes into the whole rest, which must not
// be walked again, so the same ratio goal holds.
//
// usage: bench_eval [--smoke]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>

#include "smoke.h"
#include "zarvo/eval/eval.h"
#include "zarvo/eval/eval_print.h"
#include "zarvo/eval/eval_values.h"

using namespace qx::zarvo;

namespace {

using Clock = std::chrono::steady_clock;

zarvo_term op(const std::string& name, std::vector<zarvo_bterm> bs) { return mk_zarvo_term(name, {}, std::move(bs)); }
zarvo_term var(const std::string& x) { return mk_zarvo_variable_term(x); }
zarvo_bterm plain(zarvo_term t) { return plainBterm(std::move(t)); }
zarvo_bterm binds(const std::string& x, zarvo_term t) { return {std::move(t), {x}}; }

zarvo_term one() { return mk_zarvo_integer_term(1); }
zarvo_term zero() { return mk_zarvo_integer_term(0); }

// callbyvalue(n; m. int_eq(m; 0; base; step)), step made from m - 1.
zarvo_term counting(zarvo_term n, zarvo_term base, bool cons,
                    const std::function<zarvo_term(zarvo_term)>& again) {
    zarvo_term rec = again(op("subtract", {plain(var("m")), plain(one())}));
    zarvo_term step = cons ? op("cons", {plain(var("m")), plain(rec)}) : rec;
    zarvo_term test = op("int_eq", {plain(var("m")), plain(zero()), plain(std::move(base)), plain(step)});
    return op("callbyvalue", {plain(std::move(n)), binds("m", test)});
}

// The definitions loaded beside the program: recursion goes through them.
//   countdown(n) = counting down to done()
//   upto(n)      = the list [n; ...; 1]
definitionMap definitions() {
    definitionMap defs;
    // let(e; x.B[x]) = apply(lambda(x. B[x]); e), ifthenelse(b; t; e) = decide(b; x.t; y.e)
    zarvo_term instance = mk_zarvo_term("variable", {{"v", "B"}}, {plain(var("x"))});
    defs.insert_or_assign("let", DefinitionPair{mk_zarvo_apply_term(mk_zarvo_lambda_term(instance, "x"), var("e")),
                                                op("let", {plain(var("e")), binds("x", instance)})});
    defs.insert_or_assign("ifthenelse",
                          DefinitionPair{op("decide", {plain(var("b")), binds("x", var("t")), binds("y", var("e"))}),
                                         op("ifthenelse", {plain(var("b")), plain(var("t")), plain(var("e"))})});
    for (const char* self : {"countdown", "upto"}) {
        bool cons = std::string(self) == "upto";
        auto again = [&](zarvo_term m1) { return op(self, {plain(std::move(m1))}); };
        defs.insert_or_assign(self, DefinitionPair{counting(var("n"), cons ? op("nil", {}) : op("done", {}), cons, again),
                                                   op(self, {plain(var("n"))})});
    }
    return defs;
}

// The program's own library: a few definitions that every canonical form
// is looked up past.
zarvo_term library() {
    zarvo_term lib = op("!library", {});
    for (int i = 0; i < 8; ++i) {
        std::string name = "helper" + std::to_string(i);
        lib = op("!library", {plain(op(name, {plain(var("x"))})), plain(op("add", {plain(var("x")), plain(var("x"))})),
                              plain(lib)});
    }
    return lib;
}

// The countdown as the program writes a recursive function: through ycomb.
//   apply(apply(ycomb(); lambda(f. lambda(n. counting ... apply(f; m - 1)))); N)
zarvo_term ycombCountdown(int32_t n) {
    auto again = [](zarvo_term m1) { return mk_zarvo_apply_term(var("f"), std::move(m1)); };
    zarvo_term body = mk_zarvo_lambda_term(counting(var("n"), op("done", {}), false, again), "n");
    zarvo_term fix = mk_zarvo_apply_term(op("ycomb", {}), mk_zarvo_lambda_term(body, "f"));
    return mk_zarvo_apply_term(fix, mk_zarvo_integer_term(n));
}

// let x = 0 in ... x, or if true then ... 1 else 2 ..., n deep.
zarvo_term nested(const std::string& kind, int32_t n) {
    zarvo_term t = kind == "let" ? var("x") : one();
    zarvo_term yes = op("inl", {plain(op("axiom", {}))});
    for (int32_t i = 0; i < n; ++i)
        t = kind == "let" ? op("let", {plain(zero()), binds("x", std::move(t))})
                          : op("ifthenelse", {plain(yes), plain(std::move(t)), plain(mk_zarvo_integer_term(2))});
    return t;
}

long peakKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

struct Run {
    double seconds;
    int64_t steps;
};

Run run(const EvalEnv& env, const EvalContext& ctx, const char* what, int32_t n) {
    auto t0 = Clock::now();
    std::string kind = what;
    const bool deep = kind == "let" || kind == "if";
    zarvo_term start = kind == "ycomb" ? ycombCountdown(n)
                       : deep          ? nested(kind, n)
                                       : op(what, {plain(mk_zarvo_integer_term(n))});
    int64_t steps = 0;
    bool ok = false;
    EvalResult r = Eval(env, -1, start, ctx);
    steps = -1 - int64_t(r.budget);
    if (deep) {
        zarvo_term v = strip_ilib(r.term);
        ok = is_zarvo_integer_term(v) && dest_integer(v) == (kind == "let" ? 0 : 1);
    } else if (kind != "upto") {
        ok = r.term.opname() == "done";
    } else {
        EvalResult all = EvalAll(r.env, r.budget, r.term, ctx);
        steps = -1 - int64_t(all.budget);
        zarvo_term v = strip_ilib(all.term);
        std::string text = toStringEvalValue(v, {});
        ok = text.rfind("[" + std::to_string(n) + "; ", 0) == 0 && text.ends_with("; 2; 1]");
    }
    double s = std::chrono::duration<double>(Clock::now() - t0).count();
    std::printf("%-9s %8d levels: %9lld steps, %7.3f s, %6.2f M steps/s, peak memory %ld MiB%s\n", what, n,
                (long long)steps, s, double(steps) / s / 1e6, peakKiB() / 1024, ok ? "" : "  WRONG RESULT");
    if (!ok) std::exit(1);
    return {s, steps};
}

}  // namespace

int main(int argc, char** argv) {
    qx::bench::takeSmokeOption(argc, argv);
    const int32_t smallN = qx::bench::sized(100000, 1000), largeN = qx::bench::sized(1000000, 10000);
    std::ostringstream diagnostics;
    EvalContext ctx = makeEvalContext(diagnostics);
    definitionMap defs = definitions();
    EvalEnv env{library(), &defs};
    bool fine = true;
    for (const char* what : {"countdown", "ycomb", "upto"}) {
        Run small = run(env, ctx, what, smallN);
        Run large = run(env, ctx, what, largeN);
        double ratio = large.seconds / small.seconds;
        // The countdowns must stay linear. The list run keeps a million
        // cells and frames alive, and its ratio shows what that costs.
        bool checked = std::string(what) != "upto";
        std::printf("%-9s ratio %d / %d: %.2f%s\n", what, largeN, smallN, ratio, checked ? " (at most 12)" : "");
        if (checked && !qx::bench::goalMet(ratio <= 12)) fine = false;
    }
    const int32_t smallDepth = qx::bench::sized(2000, 200), largeDepth = qx::bench::sized(20000, 2000);
    for (const char* what : {"let", "if"}) {
        Run small = run(env, ctx, what, smallDepth);
        Run large = run(env, ctx, what, largeDepth);
        double ratio = large.seconds / small.seconds;
        std::printf("%-9s ratio %d / %d: %.2f (at most 12)\n", what, largeDepth, smallDepth, ratio);
        if (!qx::bench::goalMet(ratio <= 12)) fine = false;
    }
    return fine ? 0 : 1;
}
