/*
 * Checks the generated LR parse tables against fixed figures and against each other. Each state
 * leads through kStateRows to an action row that several states may share, holding sorted
 * exceptions and one default action; gotos are sorted lists per state. The tests pin the sizes and
 * shape of these compact forms, the settled grammar conflicts and the nullable set, walk from
 * state 0 by gotos and shifts to check chosen states, and compare the dense arrays with the
 * compact forms cell by cell. Rule and nonterminal numbers appear as literals, so a grammar change
 * that renumbers them needs new expectations here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "lexer/terminals.h"
#include "parser/lr_tables.h"

using namespace qx;
using namespace qx::lr;

namespace {

// A failed lookup records a non-fatal failure and still returns -1, so the calling test runs on
// with a number that matches no nonterminal.
int nonterminal(const std::string& name) {
    for (int n = 0; n < kNonterminalCount; ++n)
        if (name == kNonterminalNames[n]) return n;
    ADD_FAILURE() << "no nonterminal " << name;
    return -1;
}

// Returns -1 when the state has no goto on nt; the dense goto table must hold the same value in
// such cells.
int gotoOf(int state, int nt) {
    const GotoList& g = kGotoLists[state];
    for (int i = 0; i < g.size; ++i)
        if (g.pairs[i].nonterminal == nt) return g.pairs[i].state;
    return -1;
}

}  // namespace

TEST(LrTables, PublishedFigures) {
    EXPECT_EQ(kStateCount, 543);
    EXPECT_EQ(kRowCount, 427);

    // These count per distinct row, so a row shared by several states counts once; the default
    // counts further down are per state.
    int shifts = 0, reduces = 0, accepts = 0, emptyRows = 0, longest = 0;
    for (int r = 0; r < kRowCount; ++r) {
        const ActionRow& row = kRows[r];
        longest = std::max<int>(longest, row.size);
        // A row without exceptions must reduce, since with an error default its state could do
        // nothing on any token.
        if (row.size == 0) {
            ++emptyRows;
            EXPECT_EQ(row.deflt.kind(), LrAction::Reduce) << "empty row " << r;
        }
        EXPECT_NE(row.deflt.kind(), LrAction::Shift);
        EXPECT_NE(row.deflt.kind(), LrAction::Accept);
        for (int i = 0; i < row.size; ++i) {
            const ActionPair& p = row.pairs[i];
            // Strictly ascending order also rules out two entries for one terminal.
            if (i > 0) {
                EXPECT_LT(row.pairs[i - 1].terminal, p.terminal) << "row " << r;
            }
            // Errors come only from the default. A row that reduces by default therefore has no
            // error entry at all, and a wrong token there is noticed only in a later state.
            EXPECT_NE(p.action.kind(), LrAction::Error);
            EXPECT_FALSE(p.action == row.deflt) << "row " << r << " holds its default";
            for (int t : {T::FN, T::OVERLOAD, T::WORD, T::CHAR, T::FILE_}) EXPECT_NE(p.terminal, t);
            switch (p.action.kind()) {
            case LrAction::Shift: ++shifts; break;
            case LrAction::Reduce: ++reduces; break;
            case LrAction::Accept: ++accepts; break;
            case LrAction::Error: break;
            }
        }
    }
    // The 2226 + 194 + 1 = 2421 explicit actions sit in the 427 - 179 = 248 rows that are not
    // empty.
    EXPECT_EQ(shifts, 2226);
    EXPECT_EQ(reduces, 194);
    EXPECT_EQ(accepts, 1);
    EXPECT_EQ(emptyRows, 179);
    EXPECT_EQ(longest, 56);

    // Defaults per state, and what the error defaults stand for.
    int reduceDefaults = 0, errorDefaults = 0, shiftOnly = 0, twoRule = 0, accepting = 0;
    for (int s = 0; s < kStateCount; ++s) {
        const ActionRow& row = kRows[kStateRows[s]];
        if (row.deflt.kind() == LrAction::Reduce) { ++reduceDefaults; continue; }
        ++errorDefaults;
        // Distinct rules, so one rule listed under several terminals counts once. A state keeps an
        // error default beside its reductions only if two or more rules compete; with a single
        // rule, that rule has to be the default.
        std::set<int> rules;
        bool accept = false;
        for (int i = 0; i < row.size; ++i) {
            if (row.pairs[i].action.kind() == LrAction::Reduce) rules.insert(row.pairs[i].action.arg());
            if (row.pairs[i].action.kind() == LrAction::Accept) accept = true;
        }
        // Tested first, because the accepting state may have no reductions and would otherwise
        // count as shift-only.
        if (accept) ++accepting;
        else if (rules.empty()) ++shiftOnly;
        else if (rules.size() >= 2) ++twoRule;
        else ADD_FAILURE() << "state " << s << " reduces by one rule but has an error default";
    }
    // The figures must add up: 288 + 255 = 543 states, and 241 + 13 + 1 = 255 error defaults.
    EXPECT_EQ(reduceDefaults, 288);
    EXPECT_EQ(errorDefaults, 255);
    EXPECT_EQ(shiftOnly, 241);
    EXPECT_EQ(twoRule, 13);
    EXPECT_EQ(accepting, 1);

    int gotoPairs = 0, emptyGotos = 0, longestGoto = 0;
    for (int s = 0; s < kStateCount; ++s) {
        const GotoList& g = kGotoLists[s];
        gotoPairs += g.size;
        if (g.size == 0) ++emptyGotos;
        longestGoto = std::max<int>(longestGoto, g.size);
        for (int i = 0; i < g.size; ++i) {
            if (i > 0) {
                EXPECT_LT(g.pairs[i - 1].nonterminal, g.pairs[i].nonterminal);
            }
            EXPECT_NE(g.pairs[i].nonterminal, nonterminal("unusednt"));
        }
    }
    EXPECT_EQ(gotoPairs, 1108);
    EXPECT_EQ(emptyGotos, 334);
    EXPECT_EQ(longestGoto, 11);
}

TEST(LrTables, ConflictsAndTheirResolution) {
    std::set<int> states;
    int shift = 0, reduce = 0, byPrecedence = 0;
    // The state is left out of the pair. As nine conflicts end in a reduction and nine pairs are
    // wanted below, each pair comes from exactly one conflict.
    std::set<std::pair<int, int>> reductions;  // (rule, terminal) settled as reductions
    for (int i = 0; i < kConflictCount; ++i) {
        const Conflict& c = kConflicts[i];
        states.insert(c.state);
        c.shift ? ++shift : ++reduce;
        if (c.byPrecedence) {
            ++byPrecedence;
        }
        if (!c.shift) {
            reductions.insert({c.rule, c.terminal});
        }
        // With 87 of 88 conflicts settled by precedence, this branch runs once, for the one
        // conflict that falls back to shifting.
        if (!c.byPrecedence) {
            EXPECT_EQ(c.rule, 189);  // mrules -> mrule against "of"
            EXPECT_EQ(c.terminal, T::OF);
            EXPECT_TRUE(c.shift);
        }
        // The table holds the settled action.
        LrAction a = rowLookup(c.state, c.terminal);
        EXPECT_EQ(a.kind(), c.shift ? LrAction::Shift : LrAction::Reduce);
    }
    EXPECT_EQ(kConflictCount, 88);
    EXPECT_EQ(states.size(), 20u);
    EXPECT_EQ(shift, 79);
    EXPECT_EQ(reduce, 9);
    EXPECT_EQ(byPrecedence, 87);
    const std::set<std::pair<int, int>> want = {
        {198, T::BIND}, {183, T::BIND}, {183, T::MBIND}, {182, T::BIND}, {182, T::MBIND},
        {182, T::BOR}, {196, T::BIND}, {196, T::MBIND}, {207, T::PLUS}};
    EXPECT_EQ(reductions, want);
}

// Comparing whole sets catches a missing name as well as an extra one, and using names keeps the
// test independent of the numbering.
TEST(LrTables, NullableNonterminals) {
    std::set<std::string> got;
    for (int n = 0; n < kNonterminalCount; ++n)
        if (kNullable[n]) got.insert(kNonterminalNames[n]);
    const std::set<std::string> want = {"file",   "specopt", "decs",    "prec",    "direction", "tatoms",
                                        "atomsl", "atomeltsopt", "explist", "patlist", "compargs"};
    EXPECT_EQ(got, want);
}

TEST(LrTables, StartStates) {
    // State 0 shifts SPEC and otherwise reduces the empty header.
    for (int t = 0; t < kTerminalCount; ++t) {
        LrAction a = rowLookup(0, t);
        if (t == T::SPEC) {
            EXPECT_EQ(a.kind(), LrAction::Shift);
        } else {
            EXPECT_EQ(a, LrAction::reduce(1)) << terminalName(t);
        }
    }
    // After the header: the openers of declarations and "main"; otherwise the
    // empty declaration list.
    int s = gotoOf(0, nonterminal("specopt"));
    // Fatal, because s is used as a state in the loop below and -1 is not one.
    ASSERT_GE(s, 0);
    const std::set<int> shifts = {T::TYPE, T::TYPEOF, T::LET,  T::LETREC, T::CONS, T::PARAM,
                                  T::IMPORT, T::MSGS, T::INFIX, T::INFIXR, T::MAIN};
    for (int t = 0; t < kTerminalCount; ++t) {
        LrAction a = rowLookup(s, t);
        if (shifts.count(t)) {
            EXPECT_EQ(a.kind(), LrAction::Shift) << terminalName(t);
        } else {
            EXPECT_EQ(a, LrAction::reduce(7)) << terminalName(t);
        }
    }
    // Accepting: only in goto(0, file), only on EOF, with nothing else.
    int acc = gotoOf(0, nonterminal("file"));
    // The equality works both ways: acc must accept on EOF, and no other state or terminal may.
    // Were acc -1, no state would match it and the table's own accept entry would fail the check.
    for (int st = 0; st < kStateCount; ++st)
        for (int t = 0; t < kTerminalCount; ++t) {
            bool isAccept = rowLookup(st, t).kind() == LrAction::Accept;
            EXPECT_EQ(isAccept, st == acc && t == T::EOF_) << st << " " << t;
            if (st == acc && t != T::EOF_) {
                EXPECT_EQ(rowLookup(st, t).kind(), LrAction::Error);
            }
        }
}

// Both dense arrays are row-major by state. ASSERT stops at the first differing cell, where EXPECT
// could report one failure for each cell of a shifted table.
TEST(LrTables, DenseFormsAgreeWithRowsAndGotoLists) {
    for (int s = 0; s < kStateCount; ++s) {
        for (int t = 0; t < kTerminalCount; ++t)
            ASSERT_EQ(kDenseActions[s * kTerminalCount + t], rowLookup(s, t).bits) << s << " " << t;
        for (int n = 0; n < kNonterminalCount; ++n)
            ASSERT_EQ(kDenseGotos[s * kNonterminalCount + n], gotoOf(s, n)) << s << " " << n;
    }
}

TEST(LrTables, NonterminalNumbering) {
    EXPECT_STREQ(kNonterminalNames[0], "prec");
    EXPECT_STREQ(kNonterminalNames[1], "file");
    EXPECT_STREQ(kNonterminalNames[46], "specopt");
    EXPECT_STREQ(kNonterminalNames[47], "decs");
    EXPECT_STREQ(kNonterminalNames[57], "unusednt");
    EXPECT_STREQ(kNonterminalNames[71], "compargs");
    // Rules count from 0, and rule 0 has nonterminal 1, "file", on its left side.
    EXPECT_EQ(kRules[0].lhs, 1);
    EXPECT_EQ(kRules[280].lhs, nonterminal("patlist1"));
}

TEST(LrTables, ChoicesThatTheNextTokenDecides) {
    // For a shift, arg() is the next state. EXPECT is needed here because gtest's ASSERT macros
    // return without a value, which a lambda that returns an int does not allow.
    auto shiftTarget = [](int s, int t) {
        LrAction a = rowLookup(s, t);
        EXPECT_EQ(a.kind(), LrAction::Shift);
        return a.arg();
    };
    int decl = gotoOf(0, nonterminal("specopt"));
    // ID after "constant": ident before "(" and ":", type constructor before
    // ",", ")", "->", "*", "+" and ID; an error default, not the commoner one.
    int afterId = shiftTarget(shiftTarget(decl, T::CONS), T::ID);
    for (int t = 0; t < kTerminalCount; ++t) {
        LrAction a = rowLookup(afterId, t);
        if (t == T::LPAREN || t == T::COLON) {
            EXPECT_EQ(a, LrAction::reduce(101)) << terminalName(t);
        } else if (t == T::COMMA || t == T::RPAREN || t == T::TYPEARROW || t == T::STAR || t == T::PLUS ||
                   t == T::ID) {
            EXPECT_EQ(a, LrAction::reduce(115)) << terminalName(t);
        } else {
            EXPECT_EQ(a.kind(), LrAction::Error) << terminalName(t);
        }
    }
    // After MSGS: ";" ends the typed atoms, "(" opens one without direction.
    int afterMsgs = shiftTarget(decl, T::MSGS);
    EXPECT_EQ(rowLookup(afterMsgs, T::SEMICOLON), LrAction::reduce(44));
    EXPECT_EQ(rowLookup(afterMsgs, T::LPAREN), LrAction::reduce(22));
    // Two rules under an error default make this one of the 13 two-rule states counted in
    // PublishedFigures, as is afterId.
    EXPECT_EQ(kRows[kStateRows[afterMsgs]].deflt.kind(), LrAction::Error);
}
