/*
 * Pins down the text form of terms and the functions that measure and stream it. The first tests
 * compare whole texts, covering line breaks, indentation, binding subterms and the escaping of
 * names. The later ones take toStringAsciiTerm as the yardstick: the size check and the stream
 * writer must agree with the string it returns. Deep chains are used there because their
 * indentation grows with the square of the depth, which soon yields large texts from small terms.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "zarvo/ascii/ascii_names.h"
#include "term_helpers.h"

using namespace qx::zarvo;
using namespace qx::zarvo::testing;

TEST(AsciiWriter, AppliedLambdaIndentsEachLevelByOne) {
    zarvo_term t = app(lam("x", var("x")), num(5));
    EXPECT_EQ(toStringAsciiTerm("", t),
              "{apply:OPID}\n"
              "({lambda:OPID}\n"
              " ({bound_id:OPID,x:v}\n"
              "  ({variable:OPID,x:v}()));\n"
              " {natural_number:OPID,5:n}())");
}

TEST(AsciiWriter, Layout) {
    EXPECT_EQ(toStringAsciiTerm("", mk_zarvo_term("a", {}, {})), "{a:OPID}()");
    // A subterm that binds names is wrapped in a bound_id operator with one parameter of kind v
    // for each name. An empty name keeps its place as ":v", so the number and order of binders
    // survive.
    EXPECT_EQ(toStringAsciiTerm("", binds({"x", "", "y"}, var("x"))),
              "{lambda:OPID}\n({bound_id:OPID,x:v,:v,y:v}\n ({variable:OPID,x:v}()))");
    zarvo_term three = mk_zarvo_term("f", {}, {plainBterm(num(1)), plainBterm(num(2)), plainBterm(num(3))});
    // The given indentation goes on every line but the first. Subterms after the first get one
    // more space, which lines them up behind the opening parenthesis.
    EXPECT_EQ(toStringAsciiTerm("  ", three),
              "{f:OPID}\n  ({natural_number:OPID,1:n}();\n   {natural_number:OPID,2:n}();\n"
              "   {natural_number:OPID,3:n}())");
    zarvo_bterm plain = plainBterm(three);
    EXPECT_EQ(toStringAsciiBterm("  ", plain), toStringAsciiTerm("  ", three));
    // The opid is built as kind, then value, but written as value, then kind.
    EXPECT_EQ(toStringAsciiTerm("", mk_zarvo_term_op({{}, {"t", "c"}}, {})), "{c:t}()");
}

TEST(AsciiWriter, NamesAreEncodedWhenTheyWouldNotReadBack) {
    struct Case {
        const char* in;
        const char* required;  // as opid value or kind
        const char* optional;  // as parameter value
    } cases[] = {
        {"abc", "abc", "abc"},
        {"a\\ b", "a\\ b", "a\\ b"},          // an escape of the syntax stays
        {"\\\\:", "\\\\:", "\\\\:"},
        {"", "\\x", ""},
        {"two words", "two\\x20words", "two\\x20words"},
        {"a;b", "a\\x3bb", "a\\x3bb"},
        {"ends\\", "ends\\x5c", "ends\\x5c"},
        {"\\x41", "\\x5cx41", "\\x5cx41"},
        {"caf\xc3\xa9", "caf\\xc3\\xa9", "caf\\xc3\\xa9"},
        {"a\\ b c", "a\\x5c\\x20b\\x20c", "a\\x5c\\x20b\\x20c"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encodeRequiredName(c.in), c.required) << c.in;
        EXPECT_EQ(encodeOptionalName(c.in), c.optional) << c.in;
        EXPECT_EQ(decodeName(encodeRequiredName(c.in)), c.in) << c.in;
    }
    // Names of proof-system libraries read as written.
    for (const char* raw : {"a\\ b", "x\\,y", "\\", "a\\", "\\xZZ", "\\X41"}) EXPECT_EQ(decodeName(raw), raw);
    EXPECT_EQ(decodeName("\\x41\\x4A"), "AJ");

    // A plain bound_id operator would look like the wrapper of a binding subterm, so its first
    // letter is encoded.
    EXPECT_EQ(toStringAsciiTerm("", mk_zarvo_term("bound_id", {}, {})), "{\\x62ound_id:OPID}()");
    // An empty parameter value is written as nothing, but its kind is required and becomes "\x".
    EXPECT_EQ(toStringAsciiTerm("", mk_zarvo_term("", {{"", ""}}, {})), "{\\x:OPID,:\\x}()");
}

// The size told without writing never exceeds the text, and comes close to
// it where the indentation makes most of it: a chain of terms with one bound
// term each (plain, or binding a name) indents every level once more.
TEST(AsciiWriter, TextSizeIsToldWithoutWritingAndNeverOverstated) {
    // The 2 added for each term matches the 2 passed to asciiTextExceeds below, so both sides
    // count the same total.
    auto textOf = [](const std::vector<zarvo_term>& ts) {
        uint64_t n = 0;
        for (const zarvo_term& t : ts) n += toStringAsciiTerm("", t).size() + 2;
        return n;
    };
    zarvo_term plainChain = num(1), lambdaChain = var("x");
    for (int i = 0; i < 1500; ++i) {
        plainChain = mk_zarvo_term("not", {}, {plainBterm(std::move(plainChain))});
        lambdaChain = lam("x", std::move(lambdaChain));
    }
    zarvo_term three = mk_zarvo_term("f", {}, {plainBterm(num(1)), plainBterm(num(2)), plainBterm(num(3))});
    const std::vector<std::vector<zarvo_term>> cases = {
        {},
        {mk_zarvo_term("a", {}, {})},
        {app(lam("x", var("x")), num(5)), three},
        {binds({"x", "", "y"}, var("x")), mk_zarvo_term("g", {}, {plainBterm(three), plainBterm(binds({"z"}, three))})},
        {plainChain},
        {lambdaChain, plainChain},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const uint64_t text = textOf(cases[i]);
        // With the exact size as the limit, a true answer would mean the size was overstated.
        EXPECT_FALSE(asciiTextExceeds(cases[i], 2, text)) << i;
        // An empty list has size 0, and nothing can exceed a limit of 0 there.
        if (text > 0) {
            EXPECT_TRUE(asciiTextExceeds(cases[i], 2, text / 4)) << i;
        }
    }
    for (const zarvo_term& chain : {plainChain, lambdaChain}) {
        const uint64_t text = textOf({chain});
        EXPECT_GT(text, uint64_t(1500) * 1500 / 2);
        // For these chains the size told must lie above 95 percent of the real one, against a
        // quarter for the mixed cases.
        EXPECT_TRUE(asciiTextExceeds({chain}, 2, text - text / 20));
    }
}

// Written to a stream as it is made, the text is the same, also where it
// is many times the size of the pieces it goes out in.
TEST(AsciiWriter, StreamedTextIsTheWholeText) {
    zarvo_term plainChain = num(1), lambdaChain = var("x");
    for (int i = 0; i < 600; ++i) {
        plainChain = mk_zarvo_term("not", {}, {plainBterm(std::move(plainChain))});
        lambdaChain = lam("x", std::move(lambdaChain));
    }
    zarvo_term three = mk_zarvo_term("f", {}, {plainBterm(num(1)), plainBterm(num(2)), plainBterm(num(3))});
    const zarvo_term cases[] = {mk_zarvo_term("a", {}, {}), app(lam("x", var("x")), num(5)), three,
                                plainChain, lambdaChain};
    for (const std::string indentation : {"", "  "})
        for (const zarvo_term& t : cases) {
            std::ostringstream out;
            // Text already in the stream must survive: the writer appends and does not start
            // afresh.
            out << "before";
            writeAsciiTerm(out, indentation, t);
            EXPECT_EQ(out.str(), "before" + toStringAsciiTerm(indentation, t));
        }
    // Keeps the streaming check meaningful. A lambda level takes two lines, so 600 levels make
    // about 1200 lines and some 720,000 spaces, well above the 262,144 asked for.
    EXPECT_GT(toStringAsciiTerm("", lambdaChain).size(), size_t(4) << 16);
}
