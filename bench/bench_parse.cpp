// Times the LR driver on files of 20,000 and 200,000 declarations and prints
// the ratio of the two times; it fails when the cost grows worse than
// linearly (ratio above 12).
//
// usage: bench_parse [--smoke]
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "lexer/terminals.h"
#include "lexer/token_stream.h"
#include "parser/lr_driver.h"
#include "smoke.h"

using namespace qx;

namespace {

// "let x = 1 ;;" n times, one declaration per line, then EOF.
TokenStream declarations(int n) {
    auto x = makePooled<const std::string>("x");
    auto one = makePooled<const std::string>("1");
    Token eof;
    eof.terminal = T::EOF_;
    eof.left = eof.right = {n + 1, 1};
    TokenStream s = prependToken(eof, nullptr);
    for (int line = n; line >= 1; --line) {
        struct P { int t; TokenText v; int col; int len; };
        const P parts[] = {{T::LET, nullptr, 1, 3}, {T::ID, x, 5, 1},       {T::EQUALOP, nullptr, 7, 1},
                           {T::NUM, one, 9, 1},     {T::SEMICOLON, nullptr, 11, 1}, {T::SEMICOLON, nullptr, 12, 1}};
        for (int i = 5; i >= 0; --i) {
            Token t;
            t.terminal = parts[i].t;
            t.value = parts[i].v;
            t.left = {line, parts[i].col};
            t.right = {line, parts[i].col + parts[i].len - 1};
            s = prependToken(std::move(t), std::move(s));
        }
    }
    return s;
}

double secondsToParse(int n) {
    TokenStream s = declarations(n);
    auto t0 = std::chrono::steady_clock::now();
    Accepted a = lrParse(get(s), LrEnv{});
    auto t1 = std::chrono::steady_clock::now();  // releasing the value is not parsing
    if (a.value.tag != 1) std::abort();
    return std::chrono::duration<double>(t1 - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    bench::takeSmokeOption(argc, argv);
    const int smallN = bench::sized(20000, 200), largeN = bench::sized(200000, 2000);
    // Best of several alternating rounds, to keep a busy machine's noise out.
    double small = 1e30, large = 1e30;
    for (int round = 0, rounds = bench::smokeRun() ? 1 : 5; round < rounds; ++round) {
        small = std::min(small, secondsToParse(smallN));
        large = std::min(large, secondsToParse(largeN));
    }
    double ratio = large / small;
    std::printf("parse %d declarations: %.4f s\n", smallN, small);
    std::printf("parse %d declarations: %.4f s\n", largeN, large);
    std::printf("ratio: %.2f\n", ratio);
    return bench::goalMet(ratio <= 12.0) ? 0 : 1;
}
