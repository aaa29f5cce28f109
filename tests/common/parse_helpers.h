// Parsing specification files for query tests: a fresh context per call, as
// a check makes it, on the work stack; the queries then run on the caller's.
#pragma once
#include <sstream>
#include <string>
#include <vector>

#include "base/bigstack.h"
#include "grammar/action_context.h"
#include "parser/parse_env.h"
#include "syntax/term.h"
#include "treebuild/parse_files.h"

namespace qx::test {

// The tree of the files, or null with the failure in console. countersOut,
// when given, receives the counters as the parse left them.
inline TermP parseFiles(const std::vector<std::string>& names, std::string& console,
                        TermCounters* countersOut = nullptr) {
    TermP tree;
    runWithLargeStack([&] {
        ActionContext cells;
        TermCounters counters;
        std::ostringstream out;
        ParseEnvironment env{cells, counters, out, {}};
        try {
            tree = parseSourceFiles(names, env);
        } catch (const std::exception& e) {
            out << "parse failure: " << e.what() << "\n";
        }
        console = out.str();
        if (countersOut) *countersOut = counters;
        return 0;
    });
    return tree;
}

}  // namespace qx::test
