// Constraint generation of very long and very deeply nested programs: it
// ends normally (sequences are walked by loops, nesting on the work stack).
#include <gtest/gtest.h>

#include <string>

#include "../common/test_sizes.h"
#include "gen_helpers.h"

using namespace qx;
using namespace qx::test;

namespace {

std::string n(int i) { return std::to_string(i); }

// Zero copies give an empty string. k must not be negative, because it is multiplied into an
// unsigned size for the reserve.
std::string repeat(const std::string& s, int k) {
    std::string r;
    r.reserve(s.size() * k);
    for (int i = 0; i < k; ++i) r += s;
    return r;
}

// Generates the program and returns the fresh type variables drawn, or the
// failure's text.
std::string drawn(const std::string& text) {
    TermP tree = parseTexts({text});
    if (!tree) return "no tree";
    std::string out;
    runWithLargeStack([&] {
        ConstraintCounters c;
        std::ostringstream diag;
        try {
            EnvP e = gen_decs(tree, std::nullopt, getImports(*tree), envNul(), c, diag);
            // Numbers start at 1 and peek gives the next one, so one less is the count drawn: a
            // counter at 5 means four variables.
            out = n(c.tyvarCounter.peek() - 1);
        } catch (const std::exception& e) {
            // The failure becomes the result, so the comparison with the expected number fails and
            // shows the message.
            out = std::string("failure: ") + e.what();
        }
        return 0;
    });
    return out;
}

}  // namespace

TEST(GenLong, TwoHundredThousandDeclarations) {
    // Four declarations per group: 200000 declarations make 50000 groups and 750000 variables. The
    // index in the names keeps a group from redeclaring those of another.
    const int groups = sized(200000, 20000) / 4;
    std::string text;
    for (int i = 0; i < groups; ++i)
        text += "constant c" + n(i) + " : Int ;;\nlet v" + n(i) + " = c" + n(i) + " ;;\nparameter p" + n(i) +
                " : Bool ;;\nMSGS (``h" + n(i) + "`` : Int) ;;\n";
    // Each group draws 4 + 4 + 3 + 4 type variables.
    EXPECT_EQ(drawn(text), n(groups * 15));
}

TEST(GenLong, HundredThousandItems) {
    const int k = sized(100000, 10000);
    // The first item has no separator, hence k - 1 repeats for k items.
    std::string items = "1" + repeat("; 1", k - 1);
    EXPECT_EQ(drawn("let l = [" + items + "] ;;"), n(3 * k + 2 + 1 + 1));
    EXPECT_EQ(drawn("let t = (1" + repeat(", 1", k - 1) + ") ;;"), n(3 * k + 1 + 1 + 1));
    // Three variables per operand, two per operator and one for the declaration: 5k - 1, or 499999
    // for k = 100000.
    EXPECT_EQ(drawn("let s = 1" + repeat(" + 1", k - 1) + " ;;"), n(3 * k + 2 * (k - 1) + 1));
    EXPECT_EQ(drawn("let a = f" + repeat(" 1", k - 1) + " ;;"), n(3 + 2 * (k - 1) + 2 * (k - 1) + 1));
    // The k - 1 repeated branches and the final "_" branch make k branches of nine variables each.
    EXPECT_EQ(drawn("let c = case x of " + repeat("1 => 1 of ", k - 1) + "_ => 2 ;;"), n(9 * k + 5));
}

TEST(GenLong, TenThousandDeep) {
    const int d = sized(10000, 3000);
    // A parenthesis pair costs two variables in an expression, and likewise in the pattern below,
    // but one in a type. With d = 10000 this line expects 20004 and the last one 10004.
    EXPECT_EQ(drawn("let p = " + repeat("(", d) + "1" + repeat(")", d) + " ;;"), n(3 + 2 * d + 1));
    EXPECT_EQ(drawn("let l = " + repeat("let y = 1 in ", d) + "y ;;"), n(5 * d + 4));
    EXPECT_EQ(drawn("let f = " + repeat("\\x. ", d) + "x ;;"), n(4 * d + 4));
    EXPECT_EQ(drawn("let " + repeat("(", d) + "x" + repeat(")", d) + " = 1 ;;"), n(2 * d + 6));
    EXPECT_EQ(drawn("constant c : " + repeat("(", d) + "Int" + repeat(")", d) + " ;;"), n(d + 4));
}
