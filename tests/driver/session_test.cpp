// The session's type text of a well-formedness statement.
#include <gtest/gtest.h>

#include "../zarvo/eval_helpers.h"
#include "driver/session.h"

namespace qx {
namespace {

using zarvo::testing::T;

TEST(SessionType, QuantifiedVariablesAreNamedInOrder) {
    const std::pair<const char*, const char*> cases[] = {
        {"member(int(); it())", "Int"},
        {"uall(universe{l:i}(); t.member(function(t; .t); it()))", "'a -> 'a"},
        {"all(universe(); t.uall(universe(); u.member(function(t; .u); it())))", "'a -> 'b"},
        // A name bound again keeps its first display name.
        {"uall(universe(); t.uall(universe(); t.uall(universe(); u.member(function(t; .u); it()))))",
         "'a -> 'b"},
        {"member(int(); x())", "-"},
        {"member{p:q}(int(); it())", "-"},
        {"uall(int(); t.member(t; it()))", "-"},
        {"uall(universe(); t,u.member(t; it()))", "-"},
        {"equal(int(); it(); it())", "-"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(sessionTypeText(T(in)), out) << in;
}

TEST(SessionType, TwentySeventhVariableTakesTwoLetters) {
    // uall over v1 ... v28, then v27 -> v28 -> v1.
    std::string text = "function(v27; .function(v28; .v1))";
    std::string s = "member(" + text + "; it())";
    for (int i = 28; i >= 1; --i) s = "uall(universe(); v" + std::to_string(i) + "." + s + ")";
    EXPECT_EQ(sessionTypeText(T(s)), "'aa -> 'ab -> 'a");
}

TEST(SessionType, LongQuantifierChainsDoNotRecurse) {
    zarvo::zarvo_term t = T("member(int(); it())");
    for (int i = 0; i < 50000; ++i)
        t = zarvo::mk_zarvo_term("uall", {}, {{T("universe()"), {}}, {t, {"v" + std::to_string(i)}}});
    EXPECT_EQ(sessionTypeText(t), "Int");
}

}  // namespace
}  // namespace qx
