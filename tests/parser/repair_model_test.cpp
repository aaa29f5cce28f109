// The syntax-error repair against a plain model of it: damaged files are
// parsed by the real parser and by a slow, states-only LR driver that tries
// every candidate edit by a full trial parse (no shortcuts), and the recorded
// syntax errors (edits, extents, order, give-ups) must agree.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>

#include "../common/test_sizes.h"
#include "../lexer/scan_helpers.h"
#include "base/bigstack.h"
#include "grammar/action_context.h"
#include "lexer/scanner.h"
#include "lexer/terminals.h"
#include "parser/lr_tables.h"
#include "parser/parse_env.h"
#include "treebuild/parse_files.h"

using namespace qx;
namespace fs = std::filesystem;

namespace {

struct Cell;
using Stream = std::shared_ptr<const Cell>;
struct Cell {
    Token token;
    Stream next;
};
struct StateCell;
using States = std::shared_ptr<const StateCell>;
struct StateCell {
    int state;
    States below;
};
struct Entry {
    States stack;
    Stream pair;
};
using Window = std::deque<Entry>;

enum class Stop { Distance, Error, Accept };
struct Run {
    Stream pair;
    States stack;
    Window window;
    int left;
    Stop stop;
};

lr::LrAction action(const States& s, const Stream& p) {
    return lr::LrAction{lr::kDenseActions[s->state * kTerminalCount + p->token.terminal]};
}

States reduce(States s, int rule) {
    const lr::RuleInfo& r = lr::kRules[rule];
    for (int i = 0; i < r.length; ++i) s = s->below;
    const int to = lr::kDenseGotos[s->state * lr::kNonterminalCount + r.lhs];
    return std::make_shared<const StateCell>(StateCell{to, s});
}

Run counted(Stream p, States s, Window w, int d) {
    for (;;) {
        if (d == 0) return {p, s, w, 0, Stop::Distance};
        const lr::LrAction a = action(s, p);
        switch (a.kind()) {
        case lr::LrAction::Shift:
            s = std::make_shared<const StateCell>(StateCell{a.arg(), s});
            p = p->next;
            w.push_back({s, p});
            --d;
            break;
        case lr::LrAction::Reduce: s = reduce(s, a.arg()); break;
        case lr::LrAction::Error: return {p, s, w, d, Stop::Error};
        case lr::LrAction::Accept: return {p, s, w, d, Stop::Accept};
        }
    }
}

struct Edit {
    enum Kind { Insert, Replace, Delete } kind;
    int index;  // in the window, oldest first
    int terminal;
    int removed;
};

Token put(int terminal, Position at) {
    Token t;
    t.terminal = terminal;
    t.left = t.right = at;
    return t;
}

Stream edited(const Edit& e, Stream p) {
    switch (e.kind) {
    case Edit::Insert: return std::make_shared<const Cell>(Cell{put(e.terminal, p->token.left), p});
    case Edit::Replace: return std::make_shared<const Cell>(Cell{put(e.terminal, p->token.right), p->next});
    case Edit::Delete: break;
    }
    for (int i = 0; i < e.removed; ++i) p = p->next;
    return p;
}

std::string pos(Position p) { return std::to_string(p.line) + "." + std::to_string(p.column); }

struct GaveUp {};

class Model {
public:
    explicit Model(std::string name) : name_(std::move(name)) {}

    // The recorded texts, or nullopt when the scan fails.
    std::optional<std::vector<std::string>> run(const std::string& text) {
        ScannerState sc(name_, std::make_unique<test::ChunkedInput>(text, 1024));
        std::vector<Token> tokens;
        try {
            for (;;) {
                tokens.push_back(sc.next());
                if (tokens.back().terminal == T::EOF_) break;
            }
        } catch (...) {
            return std::nullopt;
        }
        Stream head;
        for (size_t i = tokens.size(); i-- > 0;) head = std::make_shared<const Cell>(Cell{tokens[i], head});
        States start = std::make_shared<const StateCell>(StateCell{0, nullptr});
        try {
            Run r = counted(head, start, Window{{start, head}}, 15);
            while (r.left != 0 && r.stop == Stop::Error) {
                Run q = repair(r.pair, r.window);
                r = counted(q.pair, q.stack, q.window, r.left);
            }
            Stream p = r.pair;
            States s = r.stack;
            Window w = r.window;
            for (;;) {
                const lr::LrAction a = action(s, p);
                if (a.kind() == lr::LrAction::Accept) break;
                if (a.kind() == lr::LrAction::Reduce) {
                    s = reduce(s, a.arg());
                } else if (a.kind() == lr::LrAction::Shift) {
                    s = std::make_shared<const StateCell>(StateCell{a.arg(), s});
                    p = p->next;
                    w.push_back({s, p});
                    w.pop_front();
                } else {
                    Run q = repair(p, w);
                    p = q.pair;
                    s = q.stack;
                    w = q.window;
                }
            }
        } catch (const GaveUp&) {
        }
        return texts_;
    }

private:
    void record(const std::string& m, Position l, Position r) {
        texts_.push_back(name_ + ":" + pos(l) + "-" + pos(r) + ": " + m);
    }

    Run repair(const Stream& offending, const Window& window) {
        const std::vector<Entry> e(window.begin(), window.end());
        const int n = int(e.size());
        std::vector<Edit> edits;
        std::vector<int> terminals;
        for (int t = 0; t <= 70; ++t) terminals.push_back(t);
        terminals.push_back(T::EOF_);
        for (int i = 0; i < n; ++i)
            for (int t : terminals) edits.push_back({Edit::Insert, i, t, 0});
        for (int i = 0; i < n; ++i)
            if (e[size_t(i)].pair->token.terminal != T::EOF_)
                for (int t : terminals) edits.push_back({Edit::Replace, i, t, 1});
        for (int c = 1; c <= 3; ++c)
            for (int i = 0; i < n; ++i) {
                Stream p = e[size_t(i)].pair;
                bool eof = false;
                for (int k = 0; k < c && !eof; ++k, p = p->next) eof = p->token.terminal == T::EOF_;
                if (!eof) edits.push_back({Edit::Delete, i, 0, c});
            }
        int best = 0;
        std::optional<Edit> chosen;
        for (const Edit& ed : edits) {
            const int k = n - 1 - ed.index;
            const int inserted = ed.kind == Edit::Delete ? 0 : 1;
            const Entry& at = e[size_t(ed.index)];
            Run t = counted(edited(ed, at.pair), at.stack, Window{}, k + inserted - ed.removed + 16);
            int reach = 15 - t.left - 1;
            if (t.stop == Stop::Accept && reach >= 0) reach = 15;
            if (reach >= 1 && reach > best) {
                best = reach;
                chosen = ed;
            }
        }
        if (!chosen) {
            record("syntax error found at " + std::string(terminalName(offending->token.terminal)),
                   offending->token.left, offending->token.left);
            throw GaveUp{};
        }
        const Edit& c = *chosen;
        const Entry& at = e[size_t(c.index)];
        const Token& first = at.pair->token;
        std::string m = "syntax error: ";
        Position right = first.right;
        switch (c.kind) {
        case Edit::Insert:
            m += "inserting  " + std::string(terminalName(c.terminal));
            right = first.left;
            break;
        case Edit::Replace:
            m += "replacing  " + std::string(terminalName(first.terminal)) + " with  " +
                 std::string(terminalName(c.terminal));
            break;
        case Edit::Delete: {
            m += "deleting ";
            Stream p = at.pair;
            for (int k = 0; k < c.removed; ++k, p = p->next) {
                m += " " + std::string(terminalName(p->token.terminal));
                right = p->token.right;
            }
            break;
        }
        }
        record(m, first.left, right);
        Window w(e.begin(), e.begin() + c.index);
        Stream p = edited(c, at.pair);
        w.push_back({at.stack, p});
        return counted(p, at.stack, w, n - 1 - c.index);
    }

    std::string name_;
    std::vector<std::string> texts_;
};

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The model's and the parser's records for one text, written to `file`;
// empty when they agree (or the text does not scan), else both.
std::string disagreement(const std::string& s, const fs::path& file, int& compared) {
    std::optional<std::vector<std::string>> expected = Model(file.string()).run(s);
    if (!expected) return "";
    std::ofstream(file, std::ios::binary) << s;
    ActionContext cells;
    TermCounters counters;
    std::ostringstream console;
    ParseEnvironment env{cells, counters, console, {}};
    parseSourceFiles({file.string()}, env);
    std::vector<std::string> actual;
    for (const SyntaxError& e : env.syntaxErrors) actual.push_back(e.message);
    ++compared;
    if (actual == *expected) return "";
    std::string failure = "for:\n" + s + "\nmodel:\n";
    for (const std::string& m : *expected) failure += "  " + m + "\n";
    failure += "parser:\n";
    for (const std::string& m : actual) failure += "  " + m + "\n";
    return failure;
}

// Compares the model and the parser on `count` texts from make(i), on the
// big stack; the first disagreement, or "".
template <class Make>
std::string firstDisagreement(const char* what, int count, Make make, int& compared) {
    const fs::path file =
        fs::temp_directory_path() / (std::string("qx_repair_model_") + what + "_" + std::to_string(getpid()) + ".vrx");
    std::string failure;
    runWithLargeStack([&] {
        for (int it = 0; it < count && failure.empty(); ++it) failure = disagreement(make(it), file, compared);
        return 0;
    });
    fs::remove(file);
    return failure;
}

const char* const kPieces[] = {
    "let", " in ", "(", ")", "[", "]", ";", ";;", "=", "+", "x", "1", "\\", ".", " of ", "=>", "case", "if",
    "then", "else", "{", "}", ":", "Int", "->", "*", "infix", "main", "MSGS", "Base", "Prior", "|", "@|",
    "where", "letrec", "_", "op", "import", "constant", "type", "?", ">>", ">>=", "&", " or ", "any", "\n"};

std::string repeated(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// `count` random edits at or after `from`: the erasure of 1 to `longest`
// bytes, or an inserted piece.
void damageFrom(std::string& s, size_t from, int count, int longest, std::mt19937& rng) {
    for (int m = count; m > 0; --m) {
        const size_t p = from + rng() % (s.size() - from);
        if (rng() % 2)
            s.erase(p, 1 + rng() % unsigned(longest));
        else
            s.insert(p, kPieces[rng() % std::size(kPieces)]);
    }
}

}  // namespace

TEST(RepairModel, RecordedSyntaxErrorsAgree) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(fs::path(QX_SOURCE_DIR) / "tests" / "trees"))
        if (e.path().extension() == ".vrx") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    // Single files, and runs of declarations long enough that errors fall in
    // the steady phase and several repairs meet in one window.
    std::vector<std::string> seeds;
    std::string run;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string text = readAll(files[i]);
        seeds.push_back(text);
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("specification", 0) != 0 && line.rfind("main", 0) != 0) run += line + "\n";
        if (i % 6 == 5) {
            seeds.push_back(run);
            run.clear();
        }
    }
    std::mt19937 rng(7031);
    int compared = 0;
    const int damaged = test::sized(500, 60);
    const std::string failure = firstDisagreement("files", damaged, [&](int) {
        std::string s = seeds[rng() % seeds.size()];
        for (int m = 1 + int(rng() % 4); m > 0; --m) {
            size_t p = s.empty() ? 0 : rng() % s.size();
            if (rng() % 2 && !s.empty())
                s.erase(p, 1 + rng() % 4);
            else
                s.insert(p, kPieces[rng() % std::size(kPieces)]);
        }
        return s;
    }, compared);
    EXPECT_EQ(failure, "");
    EXPECT_GT(compared, damaged * 3 / 5);
}

TEST(RepairModel, DamageAfterLongChainsAndDeepNestingAgrees) {
    // A long right-recursive stack below the window when the errors come: a
    // main expression of many items, nested lets, a long >>= chain, a
    // declaration's long sum; then damage near the end, several errors in a
    // row (the repairs share most of their window), or a run of tokens that
    // the repair eats a few at a time.
    auto chain = [](int kind, int n) -> std::string {
        switch (kind) {
        case 0: return "main 0" + repeated(" + 1", n);
        case 1: return "main " + repeated("let x = ", n) + "1" + repeated(" in x", n);
        case 2: return "main 0" + repeated(" >>= 1", n);
        default: return "let y = " + repeated("1 + ", n) + "1 ;;\nmain y";
        }
    };
    static const char* const damage[] = {" ) ) ) ;;", " + 1 ) )", " type 'c1 p + 1 + 1 + 1 + 1 + 1 ;;", " ] in (",
                                          " = = 1 ) ;; let", " >>= ) >>="};
    std::mt19937 rng(4409);
    int compared = 0;
    const int texts = test::sized(60, 12);
    const std::string failure = firstDisagreement("chains", texts, [&](int it) {
        const int n = it % 10 == 9 ? 1000 : 40 + int(rng() % 260);
        std::string s = chain(it % 4, n);
        const size_t tail = s.size() - s.size() / 4;  // damage in the last quarter
        switch (rng() % 3) {
        case 0: s.insert(tail + rng() % (s.size() - tail), damage[rng() % std::size(damage)]); break;
        case 1:
            for (int k = 2 + int(rng() % 3); k > 0; --k) s.insert(s.size() - 2, damage[rng() % std::size(damage)]);
            break;
        default: damageFrom(s, tail, 1 + int(rng() % 4), 4, rng);
        }
        return s;
    }, compared);
    EXPECT_EQ(failure, "");
    EXPECT_GT(compared, texts * 5 / 6);
}

TEST(RepairModel, ListThatGrowsByOneItemPerRepairAgrees) {
    // Each repair goes back to the oldest entry of its window and parses
    // again a closing parenthesis that ends a list one item longer than the
    // last time; also after a long item sequence, inside nested lists, and
    // with random damage on top.
    const std::string shapes[][3] = {{"main 0", " + 1 ) )", ""},
                                     {"main 0 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1", " + 1 ) )", " + 1"},
                                     {"main ( 1 ( 2", " + 1 ) )", " ) )"},
                                     {"main 0", " ( 1 ) ) 2", ""},
                                     {"main 0" + repeated(" + 1", 100), " + 1 ) )", ""}};
    std::mt19937 rng(6113);
    int compared = 0;
    const int texts = test::sized(40, 10), plain = texts / 4, longest = test::sized(80, 30);
    const std::string failure = firstDisagreement("growing", texts, [&](int it) {
        const auto& shape = shapes[it % std::size(shapes)];
        std::string s = shape[0] + repeated(shape[1], it < plain ? longest : 20 + int(rng() % unsigned(longest - 20))) +
                        shape[2] + "\n";
        if (it >= plain) damageFrom(s, 0, int(rng() % 3), 3, rng);
        return s;
    }, compared);
    EXPECT_EQ(failure, "");
    EXPECT_GT(compared, texts * 3 / 4);
}

TEST(RepairModel, LongRunsOfRepairsThatEachFaceANewWindowAgree) {
    // Each repair goes back to the oldest entry of its window and parses the
    // whole window again: every repair finds only new stacks, hundreds of
    // times in a row (also inside nested lists and after a long sum).
    const int repairs = test::sized(300, 60);
    const std::string texts[] = {"main 0" + repeated(" + 1 ) )", repairs) + "\n",
                                 "main ( 1 ( 2" + repeated(" + 1 ) )", repairs * 2 / 3) + " ) )\n",
                                 "main 0" + repeated(" + 1", 100) + repeated(" + 1 ) )", repairs * 2 / 3) + "\n"};
    int compared = 0;
    const std::string failure =
        firstDisagreement("window", int(std::size(texts)), [&](int it) { return texts[it]; }, compared);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(compared, int(std::size(texts)));
}

TEST(RepairModel, DeclarationsAfterAnOpenMainAgree) {
    // A main expression left open, then declarations: each repair deletes a
    // ";; let" and the next declaration joins the expression, an item
    // sequence of identifiers, operators and atomic expressions that is one
    // declaration longer at every repair (its reductions are made as one
    // run, which each repair that goes back before its end takes again).
    static const char* const decls[] = {"let v = v + 1 ;;\n", "let f (x) = g x = 2 ;;\n", "let w = ( 1 ) ;;\n"};
    const int longest = test::sized(100, 40);
    int compared = 0;
    const std::string failure = firstDisagreement("open_main", 4, [&](int it) {
        std::string s = it % 2 ? "specification s\n\nmain {b}\n" : "main a @ b\n";
        for (int k = 0; k < longest * (it + 1) / 4; ++k) s += decls[(k + it) % std::size(decls)];
        return s;
    }, compared);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(compared, 4);
}

TEST(RepairModel, ExpressionUnwoundAgainByEachRepairAgrees) {
    // A long expression, then a run of tokens that each end it and are then
    // errors: every repair goes back before the expression's end and unwinds
    // it again (the driver takes those unwindings from its record); also
    // other runs that the repair eats a few tokens at a time.
    static const char* const heads[] = {"main 0", "main ( 1", "let y = 1", "main \\ x . 0"};
    static const char* const runs[] = {" ;;", " ;", " in", " )", " ]", " then", " of", " =", " |", ";;"};
    std::mt19937 rng(8171);
    int compared = 0;
    const int texts = test::sized(30, 6), fewest = test::sized(10, 5), spread = test::sized(30, 10);
    const std::string failure = firstDisagreement("unwound", texts, [&](int it) {
        const int items = it % 10 == 9 || it == texts - 1 ? test::sized(600, 250) : 70 + int(rng() % 150);
        std::string s = heads[rng() % std::size(heads)] + repeated(" + 1", items);
        s += repeated(runs[it % std::size(runs)], fewest + int(rng() % unsigned(spread)));
        if (it >= texts * 2 / 3) damageFrom(s, s.size() / 2, 1 + int(rng() % 3), 3, rng);
        return s + "\n";
    }, compared);
    EXPECT_EQ(failure, "");
    EXPECT_GT(compared, texts * 5 / 6);
}
