// Times the syntax-error repair on files of 100 and 1,000 declarations
// that each hold one syntax error ("let x = ( 1 ;;": a missing closing
// parenthesis) and prints the ratio of the two times; it fails when the cost
// grows worse than linearly (ratio above 12) or a repair is missing.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "lexer/terminals.h"
#include "lexer/token_stream.h"
#include "parser/lr_driver.h"

using namespace qx;

namespace {

TokenStream faultyDeclarations(int n) {
    auto x = std::make_shared<const std::string>("x");
    auto one = std::make_shared<const std::string>("1");
    Token eof;
    eof.terminal = T::EOF_;
    eof.left = eof.right = {n + 1, 1};
    TokenStream s = prependToken(eof, nullptr);
    struct P { int t; std::shared_ptr<const std::string> v; int col; int len; };
    const P parts[] = {{T::LET, nullptr, 1, 3},    {T::ID, x, 5, 1},         {T::EQUALOP, nullptr, 7, 1},
                       {T::LPAREN, nullptr, 9, 1}, {T::NUM, one, 11, 1},     {T::SEMICOLON, nullptr, 13, 1},
                       {T::SEMICOLON, nullptr, 14, 1}};
    for (int line = n; line >= 1; --line) {
        for (int i = 6; i >= 0; --i) {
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

double secondsToRepair(int n) {
    double best = 1e30;
    for (int round = 0; round < 3; ++round) {
        TokenStream s = faultyDeclarations(n);
        int reports = 0;
        SyntaxErrorCallback count = [&](const std::string&, Position, Position) { ++reports; };
        LrEnv env;
        env.onError = &count;
        auto t0 = std::chrono::steady_clock::now();
        {
            Accepted a = lrParse(get(s), env);
            if (a.value.tag != 1) std::abort();
        }
        auto t1 = std::chrono::steady_clock::now();
        if (reports != n) {
            std::fprintf(stderr, "expected %d repairs, got %d\n", n, reports);
            std::exit(1);
        }
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    return best;
}

}  // namespace

int main() {
    double small = secondsToRepair(100);
    double large = secondsToRepair(1000);
    double ratio = large / small;
    std::printf("repair 100 syntax errors: %.4f s\n", small);
    std::printf("repair 1000 syntax errors: %.4f s\n", large);
    std::printf("ratio: %.2f\n", ratio);
    return ratio <= 12.0 ? 0 : 1;
}
