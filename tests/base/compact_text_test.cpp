/*
 * Pins down CompactText by holding it against std::string and std::string_view values of the same
 * bytes. One test walks the lengths around the inline limit through construction, copy, move and
 * assignment, one covers NUL bytes inside the text, and one covers mixed comparisons,
 * concatenation and conversion. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/compact_text.h"

using namespace qx;

// Lengths around the inline limit: 15 bytes stay in the text, 16 go to a block.
TEST(CompactText, KeepsEveryLengthAroundTheInlineLimit) {
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 17; ++n) lengths.push_back(n);  // every short copy path
    lengths.push_back(100);
    lengths.push_back(100000);
    for (size_t n : lengths) {
        std::string s;
        for (size_t i = 0; i < n; ++i) s += char('a' + i % 26);
        // From a heap block of exactly n bytes: a read past the text shows
        // under the address sanitizer.
        std::unique_ptr<char[]> exact(new char[n]);
        std::memcpy(exact.get(), s.data(), n);
        const CompactText t(std::string_view(exact.get(), n));
        // Freed before the first check, so a text that still pointed at its source instead of
        // owning a copy would read released memory.
        exact.reset();
        EXPECT_EQ(t.size(), n);
        EXPECT_EQ(t.empty(), n == 0);
        EXPECT_EQ(std::string_view(t), s);
        EXPECT_EQ(std::string(t), s);
        EXPECT_EQ(std::string(t.begin(), t.end()), s);
        EXPECT_EQ(t.c_str()[n], '\0') << n;
        // Equals n only because the generated letters contain no NUL.
        EXPECT_EQ(std::strlen(t.c_str()), n);
        if (n) {
            EXPECT_EQ(t[n - 1], s[n - 1]);
        }
        // Copies and moves own their bytes.
        CompactText c = t;
        CompactText m = std::move(c);
        EXPECT_EQ(m, t);
        EXPECT_TRUE(c.empty());
        c = m;
        // Overwrites the source of the assignment above: c must still read as s, so the two cannot
        // share a buffer that assignment changes in place.
        m = CompactText("x");
        EXPECT_EQ(c, s);
        EXPECT_EQ(m, "x");
    }
    EXPECT_EQ(sizeof(CompactText), 16u);
    EXPECT_TRUE(CompactText().empty());
    EXPECT_STREQ(CompactText().c_str(), "");
}

TEST(CompactText, KeepsEmbeddedNulBytes) {
    // Explicit counts keep the bytes after a NUL. The cases have 3, 15 and 21 bytes: short,
    // exactly at the inline limit, and in a block.
    for (std::string s : {std::string("a\0b", 3), std::string(15, '\0'), std::string("\0", 1) + std::string(20, 'z')}) {
        const CompactText t(s);
        EXPECT_EQ(t.size(), s.size());
        EXPECT_FALSE(t.empty());
        EXPECT_EQ(t, s);
        // Fails for the first case if the comparison stops at its NUL.
        EXPECT_NE(t, "a");
    }
}

TEST(CompactText, ComparesWithEveryKindOfString) {
    const CompactText a("abc"), longer(std::string(20, 'q'));
    const std::string s = "abc";
    const std::string_view v = "abd";
    EXPECT_TRUE(a == "abc");
    EXPECT_TRUE("abc" == a);
    EXPECT_TRUE(a == s && s == a);
    EXPECT_TRUE(a != v && v != a);
    EXPECT_TRUE(a < v && v > a);
    // A proper prefix sorts first: "ab" before "abc" before "abcd".
    EXPECT_TRUE(a < "abcd" && "ab" < a);
    EXPECT_TRUE(a < longer && longer > "q");
    EXPECT_TRUE(a <= s && a >= s);
    EXPECT_FALSE(a < s);
    EXPECT_EQ(a, CompactText("abc"));
    EXPECT_EQ(a.find('c'), 2u);
    EXPECT_EQ(a.find('z'), std::string_view::npos);
    EXPECT_EQ(a + "!", "abc!");
    EXPECT_EQ("<" + a, "<abc");
    EXPECT_EQ(s + a, "abcabc");
    // A value stands where a std::string is wanted.
    std::set<std::string> names;
    names.insert(a);
    EXPECT_EQ(names.count("abc"), 1u);
    std::ostringstream out;
    out << a << '|' << longer;
    EXPECT_EQ(out.str(), "abc|" + std::string(20, 'q'));
}
