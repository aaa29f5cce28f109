// An input that cannot be opened ends the whole parse call: the console line
// names it, and the failure leaves parseSourceFiles (no tree is returned, the
// inputs after it are not parsed).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/failures.h"
#include "grammar/action_context.h"
#include "parser/parse_env.h"
#include "treebuild/parse_files.h"

using namespace qx;
namespace fs = std::filesystem;

TEST(InaccessibleInput, EndsTheWholeCall) {
    const fs::path dir = fs::temp_directory_path() / ("qx_inaccessible_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string good = (dir / "good.vrx").string();
    std::ofstream(good) << "let x = 1 ;;\n";
    for (const std::string& bad : {(dir / "missing.vrx").string(), dir.string()}) {
        ActionContext cells;
        TermCounters counters;
        std::ostringstream console;
        ParseEnvironment env{cells, counters, console, {}};
        try {
            parseSourceFiles({good, bad, good}, env);
            ADD_FAILURE() << "no failure for " << bad;
        } catch (const Impossible& e) {
            EXPECT_EQ(e.message, "cannot access file: " + bad);
        }
        EXPECT_EQ(console.str(), "cannot access file: " + bad + "\n");
    }
    fs::remove_all(dir);
}
