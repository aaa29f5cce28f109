// Simplifying programs that the real parser builds from source text, on the
// work stack, with a fresh set of cells for each program.
#pragma once
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "../common/parse_helpers.h"
#include "base/bigstack.h"
#include "base/failures.h"
#include "simplify/simplify.h"
#include "syntax/term.h"

namespace qx::test {

// The parsed program of one source text, with the counters the parse left.
struct Parsed {
    TermP tree;
    TermCounters counters;
    std::string console;
};

// The files (name, source) parsed together, as one program of several files.
inline Parsed parseSources(const std::vector<std::pair<std::string, std::string>>& files) {
    static std::atomic<int> serial{0};
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("qx_simplify_" + std::to_string(getpid()) + "_" + std::to_string(serial++));
    std::filesystem::create_directories(dir);
    std::vector<std::string> names;
    for (const auto& [name, source] : files) {
        std::ofstream(dir / name, std::ios::binary) << source;
        names.push_back(name);
    }
    Parsed p;
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    p.tree = parseFiles(names, p.console, &p.counters);
    std::filesystem::current_path(cwd);
    std::filesystem::remove_all(dir);
    return p;
}

inline Parsed parseSource(const std::string& source, const std::string& name = "prog.vrx") {
    return parseSources({{name, source}});
}

// What one simplify call gave: the tree, or the failure as
// "KIND \"message\"" with what was printed before it.
struct Outcome {
    TermP tree;
    std::string failure;
    std::string printed;
    int32_t firstLabel = 0;  // the label counter before and after the call
    int32_t nextLabel = 0;
};

inline std::string failureText(const std::exception& e) {
    if (auto* i = dynamic_cast<const Impossible*>(&e)) return "Impossible \"" + i->message + "\"";
    if (auto* u = dynamic_cast<const Unimplemented*>(&e)) return "Unimplemented \"" + u->message + "\"";
    return std::string("other \"") + e.what() + "\"";
}

// Runs f(ctx) on the work stack and records its failure, if any.
inline Outcome runSimplifier(TranslationCells& cells, Counter& labels,
                             const std::function<TermP(SimplifyContext&)>& f) {
    Outcome o;
    o.firstLabel = labels.peek();
    std::ostringstream out;
    runWithLargeStack([&] {
        SimplifyContext ctx{cells, labels, out};
        try {
            o.tree = f(ctx);
        } catch (const std::exception& e) {
            o.failure = failureText(e);
        }
        return 0;
    });
    o.printed = out.str();
    o.nextLabel = labels.peek();
    return o;
}

inline Outcome simplifyProgram(TranslationCells& cells, Parsed& p) {
    return runSimplifier(cells, p.counters.label, [&](SimplifyContext& ctx) { return simplify(ctx, p.tree); });
}

}  // namespace qx::test
