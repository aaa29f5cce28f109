// Times the debug printer of environments on typing contexts of 20,000 and
// 200,000 bindings (a left-nested chain, each binding under its label, with a
// polymorphic scheme), and the user-facing printer on the schemes' types;
// prints both ratios (linear cost keeps them near 10).
#include <chrono>
#include <cstdio>
#include <string>

#include "constraints/env.h"
#include "constraints/ity.h"
#include "platform/bigstack.h"
#include "solver/pp_ity.h"
#include "solver/print_env.h"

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

Times measure(int n) {
    EnvP tyc = context(n);
    Times r;
    auto t0 = std::chrono::steady_clock::now();
    std::string text = toStringEnv(*tyc);
    auto t1 = std::chrono::steady_clock::now();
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
    auto t2 = std::chrono::steady_clock::now();
    r.env = std::chrono::duration<double>(t1 - t0).count();
    r.pp = std::chrono::duration<double>(t2 - t1).count();
    r.bytes += ppBytes;
    return r;
}

}  // namespace

int main() {
    return runWithLargeStack([] {
        Times small = measure(20000), large = measure(200000);
        std::printf("toStringEnv: 20,000 bindings %.3f s, 200,000 bindings %.3f s, ratio %.1f\n", small.env,
                    large.env, large.env / small.env);
        std::printf("ppBound+ppIty: 20,000 types %.3f s, 200,000 types %.3f s, ratio %.1f\n", small.pp, large.pp,
                    large.pp / small.pp);
        std::printf("(%zu and %zu bytes of text)\n", small.bytes, large.bytes);
        return 0;
    });
}
