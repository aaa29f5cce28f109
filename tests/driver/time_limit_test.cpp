#include "driver/time_limit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "driver/options.h"

namespace qx {
namespace {

TEST(TimeLimit, ReadsTheNumberAtTheStartOfTheWord) {
    struct Case {
        const char* word;
        const char* value;
    };
    const Case cases[] = {
        {"2000", "2000"},
        {"+2000", "2000"},
        {"-5", "-5"},
        {"~5", "-5"},
        {"12ms", "12"},
        {"0x10", "0"},
        {" \t\n\v\f\r42", "42"},
        {"  -7 8", "-7"},
        {"007", "7"},
        {"-0", "0"},
        {"~000", "0"},
        {"123456789012345678901234567890", "123456789012345678901234567890"},
        {"-123456789012345678901234567890x", "-123456789012345678901234567890"},
    };
    for (const Case& c : cases) {
        std::optional<TimeLimit> t = TimeLimit::read(c.word);
        ASSERT_TRUE(t) << c.word;
        EXPECT_EQ(t->toString(), c.value) << c.word;
    }
}

TEST(TimeLimit, NoNumberWithoutADigitAfterTheSign) {
    for (const char* word : {"", "abc", "+", "~", "-", "   ", "+-5", "--5", " + 5", "x12"})
        EXPECT_FALSE(TimeLimit::read(word)) << '"' << word << '"';
}

TEST(TimeLimit, ComparesExactlyWithMilliseconds) {
    const int64_t maxMs = std::numeric_limits<int64_t>::max();
    const int64_t minMs = std::numeric_limits<int64_t>::min();
    auto cmp = [](const char* word, int64_t v) { return TimeLimit::read(word)->compare(v); };
    EXPECT_EQ(cmp("1000", 1000), 0);
    EXPECT_LT(cmp("1000", 1001), 0);
    EXPECT_GT(cmp("1000", 999), 0);
    EXPECT_LT(cmp("-1", 0), 0);
    EXPECT_EQ(cmp("-0", 0), 0);
    EXPECT_GT(cmp("0", -1), 0);
    EXPECT_LT(cmp("-10", -9), 0);
    EXPECT_GT(cmp("-9", -10), 0);
    EXPECT_EQ(cmp("9223372036854775807", maxMs), 0);
    EXPECT_GT(cmp("9223372036854775808", maxMs), 0);
    EXPECT_EQ(cmp("-9223372036854775808", minMs), 0);
    EXPECT_LT(cmp("-9223372036854775809", minMs), 0);
    EXPECT_GT(cmp("123456789012345678901234567890", maxMs), 0);
    EXPECT_LT(cmp("-123456789012345678901234567890", minMs), 0);
    EXPECT_EQ(TimeLimit::fromInt(minMs).toString(), "-9223372036854775808");
}

TEST(ParseTimeLimit, KeepsTheEarlierValueWhenTheWordHasNoNumber) {
    CommandLineOptions opts = parseTimeLimit("50", defaultCommandLineOptions());
    ASSERT_TRUE(opts.timeLimit);
    EXPECT_EQ(opts.timeLimit->toString(), "50");
    EXPECT_EQ(parseTimeLimit("abc", opts), opts);
    EXPECT_EQ(parseTimeLimit("", defaultCommandLineOptions()), defaultCommandLineOptions());
    EXPECT_EQ(parseTimeLimit("~3", opts).timeLimit->toString(), "-3");
}

}  // namespace
}  // namespace qx
