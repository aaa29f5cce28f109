#include "driver/run.h"

#include <gtest/gtest.h>

#include "base/failures.h"
#include "base/messages.h"
#include "driver/program.h"

namespace qx {
namespace {

using K = RunOptionKind;

TEST(RunConfig, DefaultsAndFold) {
    const RunConfig defaults;
    EXPECT_EQ(defaults.timeLimit, TimeLimit::fromInt(1000));
    EXPECT_EQ(defaults.inputFile, "test.vrx");

    RunSettings onlyFile = foldRunOptions({RunOption::withText(K::OPT_FILE, "f.vrx")}, defaults);
    RunConfig expected = defaults;
    expected.inputFile = "f.vrx";
    EXPECT_EQ(onlyFile, (RunSettings{expected, false, std::nullopt}));
    EXPECT_EQ(chooseMode(onlyFile), Mode::DefaultCheck);

    const RunOptions all = {
        RunOption::withText(K::OPT_FILE, "a"), RunOption::withText(K::OPT_OUTPUT, "o"),
        RunOption::withText(K::OPT_LIB, "l"), RunOption::withTime(*TimeLimit::read("-12345678901234567890")),
        RunOption::withText(K::OPT_OBID, "id"), RunOption::withText(K::OPT_ZARVO_DEFS, "d"),
        RunOption::flag(K::OPT_SPLIT), RunOption::flag(K::OPT_PRINT), RunOption::flag(K::OPT_SUBTYPING),
        RunOption::withText(K::OPT_FILE, "b"),  // a later element of a kind replaces the earlier
    };
    RunSettings s = foldRunOptions(all, defaults);
    EXPECT_EQ(s.config.inputFile, "b");
    EXPECT_EQ(s.output, "o");
    EXPECT_EQ(s.config.lib, "l");
    EXPECT_EQ(s.config.timeLimit.toString(), "-12345678901234567890");
    EXPECT_EQ(s.config.obid, "id");
    EXPECT_EQ(s.config.zarvoDefs, "d");
    EXPECT_TRUE(s.split && s.config.print && s.config.allowSubtyping);
    EXPECT_FALSE(s.config.zarvo || s.config.ascii || s.config.sanitizer || s.config.session);
    EXPECT_EQ(defaults, RunConfig{});  // the default is never changed
}

TEST(RunConfig, ModeFlagsAreTestedInOrder) {
    auto mode = [](std::initializer_list<K> flags) {
        RunOptions list{RunOption::withText(K::OPT_FILE, "a")};
        for (K k : flags) list.push_back(RunOption::flag(k));
        return chooseMode(foldRunOptions(list, RunConfig{}));
    };
    EXPECT_EQ(mode({K::OPT_SESSION, K::OPT_ASCII, K::OPT_ZARVO, K::OPT_SANITIZER}), Mode::Sanity);
    EXPECT_EQ(mode({K::OPT_SESSION, K::OPT_ASCII, K::OPT_ZARVO}), Mode::Conversion);
    EXPECT_EQ(mode({K::OPT_SESSION, K::OPT_ASCII}), Mode::Library);
    EXPECT_EQ(mode({K::OPT_SESSION}), Mode::Session);
    EXPECT_EQ(mode({K::OPT_SPLIT, K::OPT_PRINT, K::OPT_SUBTYPING}), Mode::DefaultCheck);
}

}  // namespace
}  // namespace qx
