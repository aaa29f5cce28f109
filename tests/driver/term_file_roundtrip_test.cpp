// Every term file that a conversion fixture expects reads back through the
// term-file reader as the same objects: writing what was read gives the
// file again, byte for byte. A cut file never reads as a success.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../slicer/slicer_helpers.h"
#include "zarvo/ascii/term_parser.h"
#include "zarvo/ascii/writer.h"

namespace qx {
namespace {

namespace fs = std::filesystem;

// The term files of the conversion fixtures: their expected output files
// that the run itself writes (not those it must leave as they were).
std::vector<fs::path> conversionTermFiles() {
    std::vector<fs::path> files;
    for (const auto& c : fs::directory_iterator(fs::path(QX_SOURCE_DIR) / "tests/e2e/cases")) {
        if (!c.path().filename().string().starts_with("conv-") || !fs::is_directory(c.path() / "out")) continue;
        for (const auto& f : fs::recursive_directory_iterator(c.path() / "out")) {
            if (!f.is_regular_file()) continue;
            const fs::path rel = fs::relative(f.path(), c.path() / "out");
            if (!fs::exists(c.path() / "in" / rel)) files.push_back(f.path());
        }
    }
    return files;
}

TEST(TermFileRoundTrip, ConversionOutputsReadBackAsTheSameObjects) {
    const std::vector<fs::path> files = conversionTermFiles();
    EXPECT_FALSE(files.empty());
    for (const fs::path& f : files) {
        // The term-file grammar holds at least one term: an empty file (no
        // objects) is no term file to read back.
        if (fs::file_size(f) == 0) continue;
        std::ostringstream messages;
        std::vector<zarvo::zarvo_term> terms;
        ASSERT_NO_THROW(terms = zarvo::parseAsciiFiles({f.string()}, false, messages)) << f;
        EXPECT_EQ(messages.str(), "") << f;
        std::string again;
        for (const zarvo::zarvo_term& t : terms) again += zarvo::toStringAsciiTerm("", t) + "\x04\n";
        EXPECT_EQ(again, test::readFile(f.string())) << f;
    }
}

TEST(TermFileRoundTrip, ACutFileIsNeverASuccess) {
    test::ScratchDir dir;
    for (const fs::path& f : conversionTermFiles()) {
        const std::string text = test::readFile(f.string());
        const size_t open = text.find('(');
        if (open == std::string::npos) continue;
        const std::string cut = dir.write("cut.txt", text.substr(0, open + 1));
        std::ostringstream messages;
        EXPECT_ANY_THROW(zarvo::parseAsciiFiles({cut}, false, messages)) << f;
    }
}

}  // namespace
}  // namespace qx
