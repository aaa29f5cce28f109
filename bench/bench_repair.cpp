// Times the syntax-error repair on files of 100 and 1,000 declarations
// that each hold one syntax error ("let x = ( 1 ;;": a missing closing
// parenthesis), and on files of 20,000 and 200,000 declarations with one
// such error near the end (the repair then looks down the whole declaration
// chain). Prints the ratio of the two times of each pair; fails when a cost
// grows worse than linearly (ratio above 12) or a repair is missing.
// Then 300 syntax errors made while a stack of depth 1,000 and 10,000 lies
// below the window (a long item sequence, and deep nesting): the cost of a
// repair must not grow with that depth (ratio at most 1.5); also when each
// repair unwinds the long expression again. Then 1,500 against 3,000
// repairs that each parse again the end of a list that grows by one item
// per repair, alone and after 3,000 items. Last, damaged files of 50 KB of
// several shapes: each must parse in under 0.5 s.
//
// usage: bench_repair [--smoke]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <memory>
#include <string>

#include "lexer/scanner.h"
#include "lexer/terminals.h"
#include "lexer/token_stream.h"
#include "parser/lr_driver.h"
#include "parser/parse_failures.h"
#include "smoke.h"

using namespace qx;

namespace {

// n declarations "let x = 1 ;;", of which those whose line satisfies
// `faulty` lack the parentheses' closing one: "let x = ( 1 ;;". The cells
// are made in reading order, as the scanner makes them, so that a long
// stream is not read against the order of its memory.
template <class Faulty>
TokenStream declarations(int n, Faulty faulty) {
    auto x = makePooled<const std::string>("x");
    auto one = makePooled<const std::string>("1");
    struct P { int t; TokenText v; int col; int len; };
    const P parts[] = {{T::LET, nullptr, 1, 3},    {T::ID, x, 5, 1},         {T::EQUALOP, nullptr, 7, 1},
                       {T::LPAREN, nullptr, 9, 1}, {T::NUM, one, 11, 1},     {T::SEMICOLON, nullptr, 13, 1},
                       {T::SEMICOLON, nullptr, 14, 1}};
    std::vector<Token> tokens;
    for (int line = 1; line <= n; ++line) {
        const bool bad = faulty(line);
        for (int i = 0; i <= 6; ++i) {
            if (!bad && i == 3) continue;
            Token t;
            t.terminal = parts[i].t;
            t.value = parts[i].v;
            t.left = {line, parts[i].col};
            t.right = {line, parts[i].col + parts[i].len - 1};
            tokens.push_back(std::move(t));
        }
    }
    Token eof;
    eof.terminal = T::EOF_;
    eof.left = eof.right = {n + 1, 1};
    tokens.push_back(eof);
    std::vector<TokenStream> cells(tokens.size());
    for (TokenStream& c : cells) c = makePooled<TokenCell>();
    for (size_t i = tokens.size(); i-- > 0;)
        cells[i]->pair.emplace(TokenPair{std::move(tokens[i]), i + 1 < cells.size() ? cells[i + 1] : nullptr});
    return cells.front();
}

TokenStream faultyDeclarations(int n) {
    return declarations(n, [](int) { return true; });
}

// One faulty declaration, three before the last.
TokenStream oneFaultNearTheEnd(int n) {
    return declarations(n, [n](int line) { return line == n - 3; });
}

// Best time of five parses of the stream that make() returns (all of its
// tokens already read); exits unless each makes `expected` repairs (when
// `expected` is negative, as many as the first).
template <class Make>
double bestParseSeconds(Make make, int expected) {
    double best = 1e30;
    for (int round = 0, rounds = bench::smokeRun() ? 1 : 5; round < rounds; ++round) {
        TokenStream s = make();
        int reports = 0;
        SyntaxErrorCallback count = [&](const std::string&, Position, Position) { ++reports; };
        LrEnv env;
        env.onError = &count;
        auto t0 = std::chrono::steady_clock::now();
        try {
            Accepted a = lrParse(get(s), env);
            if (a.value.tag != 1) std::abort();
        } catch (const lr::ParseError&) {
            // The repair gave up at the end (its message is among the
            // reports), as some of the damaged files do.
        }
        auto t1 = std::chrono::steady_clock::now();
        if (expected < 0) expected = reports;
        if (reports != expected) {
            std::fprintf(stderr, "expected %d repairs, got %d\n", expected, reports);
            std::exit(1);
        }
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    return best;
}

double secondsToRepair(int n, TokenStream (*make)(int), int expected) {
    return bestParseSeconds([&] { return make(n); }, expected);
}

// Times the pair of files and prints the times and their ratio; false when
// the ratio is above 12.
bool linear(const char* what, int small, int large, TokenStream (*make)(int), bool errorPerDeclaration) {
    const double a = secondsToRepair(small, make, errorPerDeclaration ? small : 1);
    const double b = secondsToRepair(large, make, errorPerDeclaration ? large : 1);
    std::printf(what, small, a);
    std::printf(what, large, b);
    std::printf("ratio: %.2f\n", b / a);
    return bench::goalMet(b / a <= 12.0);
}

std::string repeated(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * size_t(n));
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// A main expression of about depth / 2 items, then `errors` times a closing
// parenthesis too many inside it.
std::string itemsThenDamage(int depth, int errors) {
    return "main 0" + repeated(" + 1", depth / 2) + repeated(" + 1 ) )", errors) + "\n";
}

// depth / 3 nested lets, then `errors` times a closing parenthesis too many
// in the innermost one.
std::string nestingThenDamage(int depth, int errors) {
    return "main " + repeated("let x = ", depth / 3) + "1" + repeated(" ) ) + 1", errors) + repeated(" in x", depth / 3) +
           "\n";
}

// The same for a text, scanned beforehand.
double secondsToParseText(const std::string& text, int expected) {
    return bestParseSeconds(
        [&] {
            TokenStream head =
                makeTokenStream(std::make_shared<ScannerState>("b.vrx", std::make_unique<StringInput>(text)));
            for (TokenPair p = get(head); p.token.terminal != T::EOF_;) p = get(p.rest);
            return head;
        },
        expected);
}

// The same number of errors over a stack ten times deeper; false when that
// costs more than 1.5 times as much. With `net`, what is compared is the
// time beyond that of the same text without errors (make(depth, 0)): when
// the repairs are cheap, the parse of the deeper text itself outweighs them,
// and what is left is a few milliseconds: the ratio is printed, not judged.
bool flat(const char* what, std::string (*make)(int, int), bool net = false) {
    const int errors = bench::sized(300, 30), shallow = bench::sized(1000, 100), deep = 10 * shallow;
    double a = secondsToParseText(make(shallow, errors), errors);
    double b = secondsToParseText(make(deep, errors), errors);
    std::printf("%d syntax errors after %s of depth %d: %.4f s\n", errors, what, shallow, a);
    std::printf("%d syntax errors after %s of depth %d: %.4f s\n", errors, what, deep, b);
    if (net) {
        const double cleanA = secondsToParseText(make(shallow, 0), 0);
        const double cleanB = secondsToParseText(make(deep, 0), 0);
        std::printf("without the errors: %.4f s and %.4f s\n", cleanA, cleanB);
        a -= cleanA;
        b -= cleanB;
    }
    std::printf("ratio: %.2f\n", b / a);
    return net || bench::goalMet(b / a <= 1.5);
}

// "main 0", `items` items, then `errors` times " + 1 ) )": each repair goes
// back to the oldest entry of its window and parses again a closing
// parenthesis that ends a list one item longer than the last time.
std::string growingList(int items, int errors) {
    return "main 0" + repeated(" + 1", items) + repeated(" + 1 ) )", errors) + "\n";
}

// Twice the errors of that shape; false when that costs more than 2.6 times
// as much (the values of the list built again at every repair made it 4).
bool growing(int items) {
    const int fewer = bench::sized(1500, 150), more = 2 * fewer;
    const double a = secondsToParseText(growingList(items, fewer), fewer);
    const double b = secondsToParseText(growingList(items, more), more);
    std::printf("%d repairs of a growing list after %d items: %.4f s\n", fewer, items, a);
    std::printf("%d repairs of a growing list after %d items: %.4f s\n", more, items, b);
    std::printf("ratio: %.2f\n", b / a);
    return bench::goalMet(b / a <= 2.6);
}

// A long item sequence of about depth / 2 items, then semicolons that make
// `errors` errors (each repair deletes three): the first ends the
// expression, and the repairs go back before its end, so the expression is
// unwound again at every repair.
std::string unwoundAgain(int depth, int errors) {
    return "main 0" + repeated(" + 1", depth / 2) + repeated(" ;;", errors * 3 / 2) + "\n";
}

// Damaged files of 50 KB, each with thousands of errors; false when one
// takes 0.5 s or more.
bool damagedFilesOf50KB() {
    const size_t size = size_t(bench::sized(50, 10)) * 1024;
    auto fill = [&](const std::string& head, const std::string& unit, const std::string& tail) {
        return head + repeated(unit, int((size - head.size() - tail.size()) / unit.size())) + tail;
    };
    const int itemCount = bench::sized(3000, 300);
    const std::string items = "main 0" + repeated(" + 1", itemCount);
    const std::string afterItems = " after " + std::to_string(itemCount) + " items";
    const std::pair<std::string, std::string> files[] = {
        {"a growing list", fill("main 0", " + 1 ) )", "\n")},
        {"a growing list" + afterItems, fill(items, " + 1 ) )", "\n")},
        {"semicolons" + afterItems, fill(items, " ;;", "\n")},
        {"semicolons", fill("", ";;", "\n")},
        {"closing parentheses" + afterItems, fill(items, " )", "\n")},
        {"lets without in", fill("main ", "let x = 1 ", "x\n")},
        {"case branches without a pattern", fill("main case x of ", "p => ", "x\n")},
        {"bars", fill("main 0 ", "| ", "\n")},
    };
    bool fast = true;
    for (const auto& [what, text] : files) {
        const double t = secondsToParseText(text, -1);
        std::printf("%zu KB of %s: %.4f s\n", size / 1024, what.c_str(), t);
        fast = fast && t < 0.5;
    }
    return bench::goalMet(fast);
}

}  // namespace

int main(int argc, char** argv) {
    bench::takeSmokeOption(argc, argv);
    const bool each = linear("repair %d syntax errors: %.4f s\n", bench::sized(100, 10), bench::sized(1000, 100),
                             faultyDeclarations, true);
    const bool nearTheEnd = linear("one syntax error near the end of %d declarations: %.4f s\n", bench::sized(20000, 200),
                                   bench::sized(200000, 2000), oneFaultNearTheEnd, false);
    const bool items = flat("an item sequence", itemsThenDamage);
    const bool nesting = flat("nested lets", nestingThenDamage);
    const bool unwound = flat("an item sequence unwound again", unwoundAgain, true);
    const bool grows = growing(0);
    const bool growsAfterItems = growing(bench::sized(3000, 300));
    const bool files = damagedFilesOf50KB();
    return each && nearTheEnd && items && nesting && unwound && grows && growsAfterItems && files ? 0 : 1;
}
