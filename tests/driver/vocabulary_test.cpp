#include "base/vocabulary.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

TEST(Vocabulary, ListsKeepTheirEntriesAndOrder) {
    EXPECT_EQ(vocab::canonicalOperators.size(), 23u);
    EXPECT_EQ(vocab::builtinTypeNames.size(), 18u);
    EXPECT_EQ(vocab::builtinTypeNames.front(), "->");
    EXPECT_EQ(vocab::builtinTypeNames.back(), "String");
    EXPECT_EQ(vocab::typeVariableLetters[25], "'z");
    EXPECT_TRUE(vocab::contains(vocab::builtinValueNames, "inr"));
    EXPECT_FALSE(vocab::contains(vocab::builtinValueNames, "Nil"));
    EXPECT_FALSE(vocab::contains(vocab::builtinValueNames, "ni"));
}

}  // namespace
}  // namespace qx
