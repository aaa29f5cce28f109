// The Emacs Lisp text of slice files, byte for byte, and the escaping of
// the strings in it.
#include <gtest/gtest.h>

#include "slicer/lisp_slice.h"
#include "slicer/lisp_string.h"
#include "slicer/slice.h"
#include "slicer_helpers.h"

namespace qx {
namespace {

using test::CapturedOut;

// UTF-8 for a pair of angle brackets (U+27E8, U+27E9) around two dots. It is written as bytes so
// that the expected texts do not depend on the encoding of this source. The escaper must pass it
// through unchanged, which LispString.Escapes checks.
const std::string kHole = "\xE2\x9F\xA8..\xE2\x9F\xA9";

// A dots term with no children prints as kHole alone, so tests of the other fields get a short,
// fixed slice text.
TermP hole() { return mk_term(DOTS_D, 0, "", {}, {}, {}); }

ErrorRecord record(int32_t id, std::vector<FileRegions> regions, ErrorKind kind, TermP slice = hole()) {
    return ErrorRecord{id, std::move(slice), std::move(regions), std::move(kind), {}};
}

// The numbers stand in the order they are printed in: reg(2, 9, 2, 11) comes out as (2 9 2 11).
Region reg(int l1, int c1, int l2, int c2) { return Region{{l1, c1}, {l2, c2}}; }

TEST(LispSlice, WholeFileOfOneRecord) {
    CapturedOut out;
    ErrorRecord r = record(3, {{{{kColourOther, reg(2, 9, 2, 11)}}, "test.vrx"}}, ek::CIRCULARITY{});
    // A lone record is also the last one, so it carries the assumptions field and no ast field.
    // The text ends at the closing parenthesis, with no newline after it.
    EXPECT_EQ(sliceFileText(r, out.stream()),
              "(setq qiv-slice-data '(((id . 3)\n"
              "                (regions . ((\"test.vrx\" . ((L (2 9 2 11) R)))))\n"
              "                (slice . \"" + kHole + "\")\n"
              "                (assumptions . ())\n"
              "                (kind . (CIR \"circularity\"))\n"
              "                (remove . ())\n"
              "                (minimal . true)))\n"
              "  )");
}

TEST(LispSlice, Regions) {
    EXPECT_EQ(exportRegionsToLisp({{{kColourOther, reg(3, 5, 3, 9)}, {kColourFirst, reg(4, 1, 4, 3)}},
                                   "test.vrx"}),
              "(\"test.vrx\" . ((L (3 5 3 9) R) (L (4 1 4 3) B)))");
    // A file without regions keeps its entry, with an empty list.
    EXPECT_EQ(exportRegionsToLisp({{}, "test.vrx"}), "(\"test.vrx\" . ())");
    // The file name goes through string escaping too: each single backslash of the path is doubled
    // in the Lisp text. Two different colours, parse and free identifier, share the letter Y.
    EXPECT_EQ(exportRegionsToLisp({{{kColourSecond, reg(1, 1, 1, 1)}, {kColourParse, reg(1, 2, 1, 2)},
                                    {kColourFreeId, reg(1, 3, 1, 3)}},
                                   "C:\\dir\\a.vrx"}),
              "(\"C:\\\\dir\\\\a.vrx\" . ((L (1 1 1 1) P) (L (1 2 1 2) Y) (L (1 3 1 3) Y)))");
    CapturedOut out;
    // No files at all gives an empty list, unlike files that have no regions, which are still
    // named one by one.
    EXPECT_EQ(exportErrorToLisp(record(1, {}, ek::CIRCULARITY{}), out.stream()).regions,
              "(regions . ())");
    EXPECT_EQ(exportErrorToLisp(record(12, {{{}, "a"}, {{}, "b"}}, ek::CIRCULARITY{}), out.stream()).regions,
              "(regions . ((\"a\" . ()) (\"b\" . ())))");
}

TEST(LispSlice, FieldsAndLayout) {
    CapturedOut out;
    // Both ast and assumptions are filled in for a record here; which of the two is written is
    // decided when records are laid out together.
    LispFields f = exportErrorToLisp(record(12, {}, ek::FREEATOMS{"ping"}), out.stream());
    EXPECT_EQ(f.id, "(id . 12)");
    EXPECT_EQ(f.kind, "(kind . (IDE \"\\\"ping\\\" is not the header of any message\"))");
    EXPECT_EQ(f.ast, "(ast . \"\")");
    EXPECT_EQ(f.assumptions, "(assumptions . ())");
    EXPECT_EQ(f.remove, "(remove . ())");
    EXPECT_EQ(f.minimal, "(minimal . true)");
    EXPECT_EQ(exportErrorsToLisp("", {}, out.stream()), "");
    // Two records: the first carries the ast field, the second stands under
    // it behind 15 blanks and carries the assumptions field.
    std::string two = exportErrorsToLisp(">", {record(1, {}, ek::CIRCULARITY{}),
                                               record(2, {}, ek::TOPOVERLOAD{})},
                                         out.stream());
    const std::string i(16, ' ');
    // The prefix stands right before the first record and does not shift the lines below it.
    // Blanks number 16 for fields and 15 for a further record, whose extra opening parenthesis
    // takes one column, so its fields line up under its id.
    EXPECT_EQ(two, ">((id . 1)\n" + i + "(regions . ())\n" + i + "(slice . \"" + kHole + "\")\n" + i +
                       "(ast . \"\")\n" + i + "(kind . (CIR \"circularity\"))\n" + i +
                       "(remove . ())\n" + i + "(minimal . true))\n" + std::string(15, ' ') +
                       "((id . 2)\n" + i + "(regions . ())\n" + i + "(slice . \"" + kHole + "\")\n" +
                       i + "(assumptions . ())\n" + i +
                       "(kind . (TOV \"Overloaded user declaration\"))\n" + i + "(remove . ())\n" + i +
                       "(minimal . true))");
}

TEST(LispString, Escapes) {
    struct Case {
        std::string text, lisp;
    };
    // Control bytes without a letter escape of their own become a circumflex and the byte plus 64:
    // 0x01 gives A, 0x1B gives [. The string starting with a zero byte needs its explicit length,
    // or it would end up empty. Kept characters must match in all their bytes: E2 9F AA shares two
    // with the hole brackets and is still written in octal.
    const Case cases[] = {
        {"a\"b\\c", "a\\\"b\\\\c"},
        {"\n\t\a\b\v\f\r", "\\n\\t\\a\\b\\v\\f\\r"},
        {std::string("\x00\x01\x1b\x1f", 4), "\\^@\\^A\\^[\\^_"},
        {"\x1c", "\\^\\\\"},  // the circumflex form of 0x1C escapes its backslash
        {"\x7f", "\\177"},
        // The hole brackets and the curly quotes stay as they are.
        {kHole, kHole},
        {"\xE2\x80\x98x\xE2\x80\x99", "\xE2\x80\x98x\xE2\x80\x99"},
        // Every other byte above 127 is written in octal, the form Emacs
        // reads: o-umlaut, e-acute, and lone bytes of the kept set.
        {"\xC3\xB6", "\\303\\266"},
        {"\xC3\xA9", "\\303\\251"},
        {"\xE2\x9F", "\\342\\237"},
        {"\xA8", "\\250"},
        {"\xE2\x9F\xAA", "\\342\\237\\252"},
        {"\xFF", "\\377"},
        {"~ ", "~ "},
    };
    for (const Case& c : cases) EXPECT_EQ(escapeLispString(c.text), c.lisp) << c.text;
}

TEST(LispSlice, SliceTextIsEscaped) {
    CapturedOut out;
    TermP s = mk_term(SCON_ATOMS, 1, "q", {}, {}, {});  // prints ``q``
    TermP app = mk_term(DEC_PARSE, 2, "", {}, {}, {});
    TermP file = mk_term(FILE_F, 3, "f", {}, {}, {app});
    EXPECT_EQ(exportErrorToLisp(record(1, {}, ek::CIRCULARITY{}, s), out.stream()).slice,
              "(slice . \"``q``\")");
    // The line break the printer puts after a declaration must reach the Lisp string as a
    // backslash and an n, not as a raw newline.
    EXPECT_EQ(exportErrorToLisp(record(1, {}, ek::CIRCULARITY{}, file), out.stream()).slice,
              "(slice . \"parsing_error;;\\n\")");
    // Two layers of escaping meet here. The constant a"b prints as program text with its own
    // quotes and a backslash before the inner one; the Lisp escaper then escapes both, so the
    // inner quote ends up behind three backslashes.
    TermP str = mk_term(SCON_STRING, 1, "a\"b", {}, {}, {});
    EXPECT_EQ(exportErrorToLisp(record(1, {}, ek::CIRCULARITY{}, str), out.stream()).slice,
              "(slice . \"\\\"a\\\\\\\"b\\\"\")");
}

}  // namespace
}  // namespace qx
