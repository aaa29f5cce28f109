// Times the debug printer of environments on typing contexts of 20,000 and
// 200,000 bindings (a left-nested chain, each binding under its label, with a
// polymorphic scheme), and the user-facing printer on the schemes' types
// (processor time, best of three rounds taking turns); prints both ratios.
// The linear cost measures 9 to 13 for the debug printer and up to 16 for
// the user-facing one, whose small size takes only milliseconds, on a
// loaded machine; a quadratic one would give 100: it fails when either
// ratio is above 20.
//
// usage: bench_printers [--smoke]
#include <cstdio>
#include <string>

#include "base/bigstack.h"
#include "best_of_three.h"
#include "constraints/env.h"
#include "constraints/ity.h"
#include "constraints/pp_ity.h"
#include "constraints/print_env.h"

using namespace qx;

namespace {

EnvP context(int n) {
    EnvP tyc = envNul();
    for (int i = 0; i < n; ++i) {
        ItyP a = mkItyVar(i + 1, kNeq);
        ItyP t = mkArrowIty(i, mkItyCon(mkItySeqSeq({a}, i), mkItyConNam("List", true, 0)), mkItyDep(a, i));
        Bound b;
        b.tyVars.insert(i + 1);
        BindVid vid{"f" + std::to_string(i), VPoly{mkBound(std::move(b)), std::move(t), emptyDeferred()}};
        EnvP bin = mkEnv(EnvBin{std::move(vid), Origin::USERCODE});
        tyc = mkEnv(EnvApp{tyc, mkEnvDep(bin, i)});
    }
    return tyc;
}

struct Times {
    double env = 0, pp = 0;
    size_t bytes = 0;
};

Times measure(const EnvP& tyc) {
    Times r;
    const double t0 = bench::threadSeconds();
    std::string text = toStringEnv(*tyc);
    const double t1 = bench::threadSeconds();
    r.bytes = text.size();
    // The user-facing text of every binding's type, walking the chain.
    size_t ppBytes = 0;
    const Env* e = tyc.get();
    while (const auto* app = std::get_if<EnvApp>(&e->v)) {
        const auto& bin = std::get<EnvBin>(std::get<EnvDep>(app->second->v).env->v);
        const auto& vpoly = std::get<VPoly>(std::get<BindVid>(bin.binder()).scheme);
        auto names = ppBound(*vpoly.bound);
        ppBytes += ppIty(*vpoly.ity, &names.first, FormatStyle::S1).size();
        e = app->first.get();
    }
    const double t2 = bench::threadSeconds();
    r.env = t1 - t0;
    r.pp = t2 - t1;
    r.bytes += ppBytes;
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    bench::takeSmokeOption(argc, argv);
    const int smallN = bench::sized(20000, 200), largeN = bench::sized(200000, 2000);
    return runWithLargeStack([&] {
        const EnvP smallContext = context(smallN), largeContext = context(largeN);
        // The best round of each printer on its own.
        Times small, large;
        small.env = small.pp = large.env = large.pp = 1e30;
        for (int round = 0, rounds = bench::smokeRun() ? 1 : 3; round < rounds; ++round) {
            for (auto [times, tyc] : {std::pair{&small, &smallContext}, std::pair{&large, &largeContext}}) {
                const Times t = measure(*tyc);
                times->env = std::min(times->env, t.env);
                times->pp = std::min(times->pp, t.pp);
                times->bytes = t.bytes;
            }
        }
        const double envRatio = large.env / small.env, ppRatio = large.pp / small.pp;
        std::printf("toStringEnv: %d bindings %.3f s, %d bindings %.3f s, ratio %.1f (limit 20)\n", smallN, small.env,
                    largeN, large.env, envRatio);
        std::printf("ppBound+ppIty: %d types %.3f s, %d types %.3f s, ratio %.1f (limit 20)\n", smallN, small.pp,
                    largeN, large.pp, ppRatio);
        std::printf("(%zu and %zu bytes of text)\n", small.bytes, large.bytes);
        return bench::goalMet(envRatio <= 20.0 && ppRatio <= 20.0) ? 0 : 1;
    });
}
