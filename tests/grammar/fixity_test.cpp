#include <gtest/gtest.h>

#include "base/failures.h"
#include "grammar/fixity.h"

using namespace qx;

TEST(Fixity, InitialTable) {
    FixityEnv env;
    for (const char* op : {"=", "-", "until", "||", "??", "<>", "/"}) EXPECT_TRUE(env.isInfixOperator(op)) << op;
    for (const char* w : {"msg", "base", "send", "x", "&"}) EXPECT_FALSE(env.isInfixOperator(w)) << w;
    EXPECT_EQ(env.lookupFixity("."), (Fixity{5, 0}));
    EXPECT_EQ(env.lookupFixity("<="), (Fixity{4, 1}));
    EXPECT_EQ(env.lookupFixity("*"), (Fixity{7, 1}));
    EXPECT_EQ(env.lookupFixity("nope"), std::nullopt);
    EXPECT_EQ(initialFixityRows().size(), 18u);
}

TEST(Fixity, ScopesHideAndReplace) {
    FixityEnv env;
    int32_t s = env.openScope();
    EXPECT_EQ(s, 1);
    env.addInfixrOperator(7, "+");
    EXPECT_EQ(env.lookupFixity("+"), (Fixity{7, 0}));
    env.addInfixOperator(2, "+");
    EXPECT_EQ(env.lookupFixity("+"), (Fixity{2, 1}));
    try {
        env.closeScope(s + 1);
        ADD_FAILURE();
    } catch (const Impossible& e) {
        EXPECT_EQ(e.message, "leaving another scope?!");
    }
    env.closeScope(s);
    EXPECT_EQ(env.lookupFixity("+"), (Fixity{6, 1}));
    EXPECT_EQ(env.openScope(), 2);  // identities keep increasing
}

TEST(Fixity, EmptyStackFailures) {
    FixityEnv env;
    env.closeScope(0);
    auto message = [](auto&& f) {
        try {
            f();
        } catch (const Impossible& e) {
            return e.message;
        }
        return std::string("no failure");
    };
    EXPECT_EQ(message([&] { env.addInfixOperator(1, "x"); }), "cannot add operator to empty scope");
    EXPECT_EQ(message([&] { env.closeScope(0); }), "leaving an empty scope?!");
    EXPECT_FALSE(env.isInfixOperator("="));
    EXPECT_EQ(env.lookupFixity("="), std::nullopt);
}

TEST(Fixity, OperatorsOfAnyFirstByteAreFoundOnceDeclared) {
    // Words whose first byte no operator had before: found only after
    // their declaration, and gone with their scope.
    FixityEnv env;
    for (const char* w : {"xor", "&&&", "\xc3\xa9t", "~~"}) EXPECT_FALSE(env.isInfixOperator(w)) << w;
    int32_t s = env.openScope();
    env.addInfixOperator(3, "xor");
    env.addInfixrOperator(8, "&&&");
    env.addInfixOperator(1, "\xc3\xa9t");
    EXPECT_EQ(env.lookupFixity("xor"), (Fixity{3, 1}));
    EXPECT_EQ(env.lookupFixity("&&&"), (Fixity{8, 0}));
    EXPECT_EQ(env.lookupFixity("\xc3\xa9t"), (Fixity{1, 1}));
    EXPECT_FALSE(env.isInfixOperator("xo"));
    EXPECT_FALSE(env.isInfixOperator("~~"));
    FixityEnv copy = env;
    EXPECT_EQ(copy.lookupFixity("&&&"), (Fixity{8, 0}));
    env.closeScope(s);
    for (const char* w : {"xor", "&&&", "\xc3\xa9t"}) EXPECT_FALSE(env.isInfixOperator(w)) << w;
    EXPECT_EQ(env.lookupFixity("+"), (Fixity{6, 1}));
    EXPECT_FALSE(env.isInfixOperator(""));
}
