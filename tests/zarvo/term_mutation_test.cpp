// Damaged term files: the term files of the fixtures and a few long shapes,
// mutated at random (bytes deleted, tokens and arbitrary bytes inserted),
// read as the library mode reads them (the whole mode, in this process) and
// as the session reads its --zarvo-defs library. Each must end in one of the
// reader's own reports, never in a crash, a hang or another failure.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "../common/mutate.h"
#include "base/bigstack.h"
#include "base/failures.h"
#include "driver/program.h"
#include "parser/parse_failures.h"
#include "platform/console.h"
#include "zarvo/ascii/library_loader.h"
#include "zarvo/library/definition_map.h"

using namespace qx;
namespace fs = std::filesystem;

namespace {

#ifdef QX_REDUCED_SIZES
constexpr int kMutants = 150;
#else
constexpr int kMutants = 1500;
#endif

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string repeated(const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

std::vector<std::string> seeds() {
    std::vector<std::string> all;
    for (const auto& c : fs::directory_iterator(fs::path(QX_SOURCE_DIR) / "tests" / "e2e" / "cases")) {
        if (!fs::is_directory(c.path() / "in")) continue;
        for (const auto& e : fs::directory_iterator(c.path() / "in"))
            if (e.path().extension() == ".trm") all.push_back(readAll(e.path()));
    }
    // An open list that every later object is repaired into, long lists of
    // each kind (top-level terms, bound terms, list items, parameters) and
    // deep nesting.
    all.push_back("{a:OPID}({b:OPID}({c:OPID}(\n" + repeated("{d:OPID}()\x04\n", 300));
    all.push_back(repeated("{d:OPID,x:v}({bound_id:OPID,x:v}({variable:OPID,x:v}()))\x04\n", 300));
    all.push_back("{t:OPID}(" + repeated("{d:OPID}();", 300) + "{}(" + repeated("{e:OPID}();", 300) + "{}()))\n");
    all.push_back("{t:OPID" + repeated(",x:v,:t", 300) + "}()\n");
    all.push_back(repeated("{n:OPID}(", 500) + repeated(")", 500) + "\x04\n");
    return all;
}

// The failures the reader and the type map built from its terms report, as
// the mode's last line.
bool isReport(const std::string& last, const std::string& before) {
    if (last == "unparsable" || last == "an internal error occurred ()") return true;
    // The type map's, the first after the text of an object it could not
    // read.
    for (const char* m : {"wrong format", "term2map:wf_lemmas", "dest_variable"})
        if (last.ends_with("an internal error occurred (" + std::string(m) + ")")) return true;
    // An unrepaired syntax error, and only that, ends in the parser's own
    // failure.
    return last == "an unknown error occurred" && before.starts_with("syntax error found at ");
}

// The library mode on the file: empty when its output ends as it may.
std::string libraryModeFault(const fs::path& lib, const fs::path& console) {
    const int fd = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    {
        OutStream out(fd);
        quillexMain({lib.string(), "--ascii"}, out);
        out.flushQuietly();
    }
    ::close(fd);
    const std::string text = readAll(console);
    const size_t body = text.find("\n\n");  // after the banner and an empty line
    if (body == std::string::npos) return "no banner: " + text;
    // Every failure is reported without a newline; a read that succeeds
    // leaves only complete lines (the scanner's reports), and none of a
    // syntax error.
    const size_t end = text.rfind('\n');
    const std::string last = text.substr(end + 1);
    if (last.empty()) {
        if (text.find("\nsyntax error") == std::string::npos) return "";
    } else {
        const size_t prev = text.rfind('\n', end - 1);
        const std::string before = end > body + 1 ? text.substr(prev + 1, end - prev - 1) : "";
        if (isReport(last, before)) return "";
    }
    return "library mode ends in: " + text.substr(body + 2);
}

// The session's reading of its library: empty when it ends as it may.
std::string sessionLibraryFault(const fs::path& lib) {
    std::ostringstream out;
    try {
        zarvo::terms2map(zarvo::loadAsciiLibrary(false, out, false, lib.string()));
        return "";
    } catch (const Fail& f) {
        if (std::string(f.what()) == "unparsable" || std::string(f.what()) == "wrong format") return "";
        return std::string("Fail ") + f.what();
    } catch (const lr::ParseError&) {
        if (out.str().find("syntax error found at ") != std::string::npos) return "";
        return "a parse failure without its report";
    } catch (const Impossible& i) {
        if (std::string(i.what()).empty()) return "";
        return std::string("Impossible ") + i.what();
    } catch (const std::exception& e) {
        return std::string("escaped: ") + e.what();
    }
}

}  // namespace

TEST(Mutation, DamagedTermFilesEndInAReport) {
    const std::vector<std::string> all = seeds();
    ASSERT_GT(all.size(), 5u);
    static const char* const pieces[] = {"(", ")", "{", "}", ":", ",", ";", "\x04", "a", " ", "\\", "\n",
                                         "bound_id", "OPID", "{}(", "()", ":v", "{a:OPID}()", ";;", "."};
    const fs::path dir = fs::temp_directory_path() / ("qx_term_mutation_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path lib = dir / "lib.trm", console = dir / "console";
    std::mt19937 rng(20261227);
    std::string failure;
    runWithLargeStack([&] {
        for (int it = 0; it < kMutants && failure.empty(); ++it) {
            const std::string s = test::mutated(all[rng() % all.size()], rng, pieces);
            std::ofstream(lib, std::ios::binary) << s;
            std::string fault = libraryModeFault(lib, console);
            if (fault.empty()) fault = sessionLibraryFault(lib);
            if (!fault.empty()) failure = fault + "\nfor:\n" + s;
        }
        return 0;
    });
    fs::remove_all(dir);
    EXPECT_EQ(failure, "");
}
