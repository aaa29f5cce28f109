// Fixture programs and the terms of their definitions, written by the ASCII
// term writer on one line. Format of fixtures.txt:
//   === title
//   source lines
//   --- NAME
//   expected text of definition NAME (one line; a failure is written as
//   KIND "message", and what was printed before it follows on lines that
//   start with "> ")
// Every definition of the program must be listed, in order.
#include <gtest/gtest.h>

#include <fstream>

#include "translate_helpers.h"

using namespace qx;

namespace {

struct Fixture {
    std::string title, source;
    std::vector<test::Translated> expected;
};

std::vector<Fixture> readFixtures() {
    std::ifstream in(QX_SOURCE_DIR "/tests/translate/fixtures.txt");
    std::vector<Fixture> all;
    std::string line;
    bool inSource = false;
    while (std::getline(in, line)) {
        if (line.rfind("=== ", 0) == 0) {
            all.push_back({line.substr(4), "", {}});
            inSource = true;
        } else if (all.empty() || (line.empty() && !inSource) || line.rfind("#", 0) == 0) {
            continue;
        } else if (line.rfind("--- ", 0) == 0) {
            all.back().expected.push_back({line.substr(4), "", ""});
            inSource = false;
        } else if (inSource) {
            all.back().source += line + "\n";
        } else if (line.rfind("> ", 0) == 0) {
            all.back().expected.back().printed += line.substr(2) + "\n";
        } else {
            all.back().expected.back().text += line;
        }
    }
    return all;
}

TEST(TranslateFixtures, EveryDefinitionTranslatesAsWritten) {
    std::vector<Fixture> fixtures = readFixtures();
    ASSERT_FALSE(fixtures.empty());
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.title);
        test::TranslationRun run;
        test::translateProgram(run, f.source);
        EXPECT_EQ(run.failure, "");
        EXPECT_EQ(run.results.size(), f.expected.size());
        if (run.results.size() != f.expected.size()) continue;
        for (size_t i = 0; i < f.expected.size(); ++i) {
            EXPECT_EQ(run.results[i].name, f.expected[i].name);
            EXPECT_EQ(run.results[i].text, f.expected[i].text) << "ACTUAL " << run.results[i].text;
            std::string printed = run.results[i].printed;
            // Dumps end without a newline where their form says so; the
            // fixture's "> " lines always end in one.
            if (!printed.empty() && printed.back() != '\n') printed += '\n';
            EXPECT_EQ(printed, f.expected[i].printed) << run.results[i].name;
        }
    }
}

}  // namespace
