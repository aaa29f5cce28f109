#include <gtest/gtest.h>

#include "../syntax/tree_helpers.h"
#include "parser/unparsed_tree.h"

using namespace qx;

namespace {

NewlineMap lines(std::initializer_list<std::pair<int32_t, int32_t>> entries) {
    NewlineMap m;
    for (auto [l, c] : entries) m.set(l, c);
    return m;
}

const char* const kOutside = "The parser failed on somewhere outside the text of the file";

}  // namespace

TEST(PlacePosition, NewlineEntries) {
    // "ab\nabcd\n": newlines at 1.3 and 2.5; the scan ended at EOF, 3.1.
    NewlineMap m = lines({{1, 3}, {2, 5}});
    LineEnds ends{m, {3, 1}};
    struct Case { Position in, want; };
    const Case cases[] = {
        {{1, 1}, {1, 1}},
        {{1, 3}, {1, 3}},  // on the newline itself
        {{1, 9}, {1, 3}},  // past the end of its line
        {{2, 5}, {2, 5}},
        {{3, 1}, {2, 5}},  // EOF after a final newline: the last newline
        {{3, 4}, {2, 5}},
    };
    for (const auto& c : cases) EXPECT_EQ(placePosition(c.in, ends), c.want) << c.in.line << "." << c.in.column;
}

TEST(PlacePosition, LastLineWithoutNewlineGoesToTheLineBefore) {
    // "ab\nlet x" (no final newline): EOF at 2.6.
    NewlineMap m = lines({{1, 3}});
    // The last line has no newline: everything on it, EOF too, goes to the
    // newline of the line before, whatever the scan's recorded end says.
    LineEnds ends{m, {2, 6}};
    EXPECT_EQ(placePosition({2, 1}, ends), (Position{1, 3}));
    EXPECT_EQ(placePosition({2, 5}, ends), (Position{1, 3}));
    EXPECT_EQ(placePosition({2, 6}, ends), (Position{1, 3}));  // EOF itself
    EXPECT_EQ(placePosition({2, 9}, ends), (Position{1, 3}));
}

TEST(PlacePosition, SingleLineFiles) {
    // "let x = ;;" without newline: every error sits on line 1.
    NewlineMap none;
    LineEnds ends{none, {1, 11}};
    EXPECT_EQ(placePosition({1, 9}, ends), (Position{1, 9}));
    EXPECT_EQ(placePosition({1, 11}, ends), (Position{1, 11}));
    // The scan stopped on line 1 of a longer file (a lexical error there).
    LineEnds stopped{none, {1, 5}};
    EXPECT_EQ(placePosition({1, 4}, stopped), (Position{1, 4}));
    // An empty text: its only place is its end.
    LineEnds empty{none, {1, 1}};
    EXPECT_EQ(placePosition({1, 1}, empty), (Position{1, 1}));
}

TEST(PlacePosition, OutsideTheTextFails) {
    NewlineMap m = lines({{1, 3}});
    LineEnds ends{m, {2, 6}};
    EXPECT_EQ(test::impossibleText([&] { placePosition({4, 1}, ends); }), kOutside);
    NewlineMap none;
    LineEnds empty{none, {1, 1}};
    EXPECT_EQ(test::impossibleText([&] { placePosition({1, 2}, empty); }), kOutside);
    EXPECT_EQ(test::impossibleText([&] { placePosition({2, 1}, empty); }), kOutside);
}

TEST(UnparsedFileTree, NodesLabelsAndPlacedRegions) {
    NewlineMap m = lines({{1, 3}, {2, 5}});
    LineEnds ends{m, {3, 1}};
    std::vector<SyntaxError> errs = {
        {{{{1, 2}, {1, 7}}}, "a.vrx:1.2-1.7: one"},
        {{}, "two"},
        {{{{3, 1}, {3, 1}}, {{1, 1}, {2, 2}}}, "three"},
    };
    Counter labels(10);
    TermP t = unparsedFileTree(errs, ends, "dir/a.vrx", labels);
    EXPECT_EQ(labels.peek(), 15);
    EXPECT_EQ(toString_term(t),
              "N{kind=(PROG,PROG_P),label=14,value=,regions=[],parents=[],children=["
              "N{kind=(FILE,FILE_F),label=13,value=dir/a.vrx,regions=[],parents=[],children=["
              "N{kind=(DEC,DEC_PARSE),label=10,value=a.vrx:1.2-1.7: one,regions=[(1.2,1.3)],parents=[],children=[]},"
              "N{kind=(DEC,DEC_PARSE),label=11,value=two,regions=[],parents=[],children=[]},"
              "N{kind=(DEC,DEC_PARSE),label=12,value=three,regions=[(2.5,2.5),(1.1,2.2)],parents=[],children=[]}"
              "]}]}");
}

TEST(UnparsedFileTree, NoErrorsAndFailedPlacement) {
    NewlineMap none;
    LineEnds ends{none, {1, 1}};
    Counter labels(1);
    TermP t = unparsedFileTree({}, ends, "e.vrx", labels);
    EXPECT_EQ(labels.peek(), 3);
    ASSERT_EQ(t->kind, PROG_P);
    EXPECT_EQ(t->label, 2);
    ASSERT_EQ(t->children.size(), 1u);
    EXPECT_EQ(t->children[0]->label, 1);
    EXPECT_TRUE(t->children[0]->children.empty());

    // The first error is placed and labelled before the second fails.
    std::vector<SyntaxError> errs = {{{}, "ok"}, {{{{5, 1}, {5, 1}}}, "far"}};
    EXPECT_EQ(test::impossibleText([&] { unparsedFileTree(errs, ends, "e.vrx", labels); }), kOutside);
    EXPECT_EQ(labels.peek(), 4);
}

TEST(SyntaxErrorText, FileNameAndBothPositions) {
    SyntaxError e = makeSyntaxError("d/a.vrx", "syntax error: inserting  SEMICOLON", {3, 7}, {3, 7});
    EXPECT_EQ(e.message, "d/a.vrx:3.7-3.7: syntax error: inserting  SEMICOLON");
    EXPECT_EQ(e.regions, (RegionList{{{3, 7}, {3, 7}}}));
    EXPECT_EQ(makeSyntaxError("a", "x", {3, 5}, {12, 19}).message, "a:3.5-12.19: x");
}
