// Shared pieces of the slicer tests: a captured standard output, parsing
// program text, and a scratch directory.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <optional>
#include <string>

#include "../common/parse_helpers.h"
#include "../common/constraint_env.h"
#include "base/bigstack.h"
#include "slicer/minimise.h"
#include "slicer/units.h"
#include "platform/console.h"

namespace qx::test {

// An OutStream whose bytes can be read back.
class CapturedOut {
public:
    CapturedOut() : file_(std::tmpfile()), out_(fileno(file_)) {}
    ~CapturedOut() { std::fclose(file_); }
    OutStream& stream() { return out_; }
    // Everything flushed so far.
    std::string text() {
        std::fflush(file_);
        std::string s;
        ::lseek(fileno(file_), 0, SEEK_SET);
        char buf[4096];
        ssize_t n;
        while ((n = ::read(fileno(file_), buf, sizeof buf)) > 0) s.append(buf, size_t(n));
        ::lseek(fileno(file_), 0, SEEK_END);
        return s;
    }

private:
    std::FILE* file_;
    OutStream out_;
};

// A fresh directory, removed with everything in it at the end.
class ScratchDir {
public:
    ScratchDir() {
        std::string templ = (std::filesystem::temp_directory_path() / "qx-slicer.XXXXXX").string();
        path_ = ::mkdtemp(templ.data());
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // Writes text into name and gives the full path.
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(file(name), std::ios::binary) << text;
        return file(name);
    }

private:
    std::filesystem::path path_;
};

inline std::string readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The tree of program text written as the file name in dir.
inline TermP parseText(const ScratchDir& dir, const std::string& name, const std::string& text) {
    std::string console;
    return parseFiles({dir.write(name, text)}, console);
}

// The check of the program in path, on the large stack: f(env, units, solver).
template <class F>
void onProgram(const std::string& path, F f) {
    std::string console;
    TermP tree = test::parseFiles({path}, console);
    ASSERT_TRUE(tree) << console;
    runWithLargeStack([&] {
        SCOPED_TRACE(path);  // the check runs on the large stack's thread
        ConstraintCounters counters;
        EnvP env = constraintEnv(tree, counters);
        SolverSettings settings = makeSolverSettings();
        CheckSolver solver{false, settings, counters};
        std::optional<UnitTable> units = buildUnitTable(env, tree);
        if (!units) {
            ADD_FAILURE() << "no units";
            return 0;
        }
        f(env, *units, solver);
        return 0;
    });
}

}  // namespace qx::test
