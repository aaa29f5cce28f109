/*
 * Drives the LR parser with hand-written token texts and checks the groupings, reduction order,
 * accepted language, window of recent configurations, shared stack cells and table lookups. Most
 * grammar tests go through parseText, which installs a repair that throws, so a syntax error
 * surfaces as lr::ParseError instead of being mended, and an observer that logs the reductions.
 * The deferred thunks of an accepted parse are then printed by show, or only the logged rule
 * numbers are compared. The window tests call countedParse directly or put in a repair that notes
 * what it was handed. Rule, state and nonterminal numbers are written out as literals, so a change
 * to the grammar's numbering has to be followed here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../common/test_sizes.h"
#include "base/failures.h"
#include "parser/lr_driver.h"
#include "parser/parse_failures.h"
#include "parser/rule_actions.h"
#include "token_text.h"

using namespace qx;
using qx::testing::streamOf;

namespace {

// Logs rule numbers in the order of reduction. An attached observer also makes the driver carry
// out the unwinding reductions that it may otherwise skip, so the log is complete.
struct Recorder : ReductionObserver {
    std::vector<int> rules;
    void reduced(int rule, const SemVal&, Position, Position) override { rules.push_back(rule); }
};

struct Parsed {
    Accepted value;
    std::vector<int> rules;
};

// The grammar alone: every syntax error ends the parse, unrepaired.
ParseConfig noRepair(const TokenPair&, const Window&, const LrEnv&) { throw lr::ParseError(); }

// Parses with repair disabled: the first syntax error leaves as lr::ParseError and no Parsed is
// returned. The observer and cells are passed by pointer, so both must outlive the lrParse call;
// cells may be left null by callers that need no action context.
Parsed parseText(const std::string& text, ActionContext* cells = nullptr) {
    Recorder rec;
    LrEnv env;
    env.repair = &noRepair;
    env.cells = cells;
    env.observer = &rec;
    Accepted a = lrParse(get(streamOf(text)), env);
    return {std::move(a), std::move(rec.rules)};
}

// Prints an accepted "main" expression fully parenthesised, from the deferred
// values that the reductions left: it shows how the parser grouped the input.
std::string show(const RuleThunk& t) {
    // Positions count from 1 over the whole right side, keywords included. In rule 196 the
    // operands of "if a then b else c" are therefore children 2, 4 and 6.
    auto c = [&](int pos) { return show(t.child(pos)); };
    switch (t.rule) {
    case 0: return c(2);
    case 8: case 9: return c(2);
    // Leaves: the token's own text ends the recursion.
    case 101: case 115: case 149: case 238: return t.text(1);
    case 164: return t.text(1) + " " + c(2);
    case 180: return c(1) + " " + c(2);
    // Rules that only wrap one child print nothing of their own, so the output shows grouping and
    // not the chain of grammar levels.
    case 99: case 113: case 163: case 181: case 187: case 189: case 191: case 192: case 193: case 205:
    case 209: case 213: case 215: case 230: case 232: case 234: case 235: case 266:
        return c(1);
    case 114: return t.text(1);
    case 190: return c(1) + " " + c(2);
    case 188: return "of " + c(2) + " => " + c(4);
    // Each operator adds one pair of parentheses around its operands. "a & b or c" arrives as rule
    // 183 whose child 1 is rule 182, which gives "((a & b) or c)"; the other grouping would print
    // "(a & (b or c))".
    case 182: return "(" + c(1) + " & " + c(3) + ")";
    case 183: return "(" + c(1) + " or " + c(3) + ")";
    case 194: return "(" + c(1) + " : " + c(3) + ")";
    case 195: return "(\\ " + c(2) + " . " + c(4) + ")";
    case 196: return "(if " + c(2) + " then " + c(4) + " else " + c(6) + ")";
    case 197: return "(" + c(1) + " >> " + c(3) + " >> " + c(5) + ")";
    case 198: return "(" + c(1) + " >>= " + c(3) + ")";
    case 199: return "(let " + c(2) + " in " + c(4) + ")";
    case 200: return "(" + c(1) + " where " + c(3) + ")";
    case 203: return "(case " + c(2) + " " + c(3) + ")";
    case 85: return c(1) + " = " + c(3);
    // Parentheses written in the source are printed too, so "( f ) where x = a & b" gives "((f)
    // where ...)": the inner pair comes from here and the outer one from rule 200.
    case 136: return "(" + c(2) + ")";
    case 206: return "(" + c(1) + " -> " + c(3) + ")";
    case 207: return "(" + c(1) + " + " + c(3) + ")";
    case 210: return "(" + c(1) + " * " + c(3) + ")";
    // A rule with no case prints its number, so a grouping test that reaches one fails with the
    // missing rule visible in the text.
    default: return "r" + std::to_string(t.rule);
    }
}

// Only lr::ParseError counts as a rejection. Any other exception passes through and fails the
// calling test, so a broken table lookup is not mistaken for a syntax error.
bool accepts(const std::string& text) {
    try {
        parseText(text);
        return true;
    } catch (const lr::ParseError&) {
        return false;
    }
}

}  // namespace

TEST(LrDriver, Groupings) {
    struct Case { const char* input; const char* grouping; };
    const Case cases[] = {
        {"a & b or c", "((a & b) or c)"},
        {"a or b & c", "(a or (b & c))"},
        {"a & b & c", "(a & (b & c))"},
        {"a or b or c", "(a or (b or c))"},
        {"a >>= b >>= c", "(a >>= (b >>= c))"},
        {"a >> p >> b >> q >> c", "(a >> p >> (b >> q >> c))"},
        {"a >>= b >> p >> c", "((a >>= b) >> p >> c)"},
        {"a >> p >> b >>= c", "(a >> p >> (b >>= c))"},
        {"a & b >>= c", "((a & b) >>= c)"},
        {"a or b >> p >> c", "((a or b) >> p >> c)"},
        {"a & b : t", "(a & (b : t))"},
        {"a : t & b", "((a : t) & b)"},
        {"a : t1 : t2", "((a : t1) : t2)"},
        {"a >>= b : t", "(a >>= (b : t))"},
        {"if a then b else c >>= d", "((if a then b else c) >>= d)"},
        {"if a then b else c >> p >> d", "((if a then b else c) >> p >> d)"},
        {"if a then b else c & d", "(if a then b else (c & d))"},
        {"if a then b else c or d", "(if a then b else (c or d))"},
        {"if a then b else c : t", "(if a then b else (c : t))"},
        {"a & if b then c else d or e", "(a & (if b then c else (d or e)))"},
        {"a >>= if b then c else d >>= e", "(a >>= ((if b then c else d) >>= e))"},
        {"\\ x . a >>= b", "(\\ x . (a >>= b))"},
        {"\\ x . a : t", "(\\ x . (a : t))"},
        {"let x = a in b >>= c", "(let x = a in (b >>= c))"},
        {"let x = a >>= b in c", "(let x = (a >>= b) in c)"},
        {"case a of p => b >>= c", "(case a of p => (b >>= c))"},
        {"case a of p => case b of q => c of r => d", "(case a of p => (case b of q => c of r => d))"},
        {"( f ) where x = a & b", "((f) where x = (a & b))"},
        {"a : t1 + t2 + t3", "(a : ((t1 + t2) + t3))"},
        {"a : t1 -> t2 + t3", "(a : (t1 -> (t2 + t3)))"},
        {"a : t1 + t2 -> t3", "(a : (t1 + (t2 -> t3)))"},
        {"a : t1 -> t2 -> t3", "(a : (t1 -> (t2 -> t3)))"},
        {"a : t1 * t2 -> t3", "(a : ((t1 * t2) -> t3))"},
        {"a : t1 + t2 * t3", "(a : (t1 + (t2 * t3)))"},
        {"a b c", "a b c"},
    };
    // The "main " prefix makes each expression a whole file. The tag is asserted first because
    // show dereferences the thunk, which is meaningful only for a value that carries one.
    for (const Case& k : cases) {
        Parsed p = parseText(std::string("main ") + k.input);
        ASSERT_EQ(p.value.value.tag, 1) << k.input;
        EXPECT_EQ(show(*p.value.value.thunk), k.grouping) << k.input;
    }
}

TEST(LrDriver, ReductionOrderOfFiles) {
    // An empty file: the empty header, the empty declaration list, the file.
    Parsed empty = parseText("");
    EXPECT_EQ(empty.rules, (std::vector<int>{1, 7, 0}));
    // With no token shifted, the accepted span collapses to the place of the end of input.
    EXPECT_EQ(empty.value.left, (Position{1, 1}));
    EXPECT_EQ(empty.value.right, (Position{1, 1}));

    // A header is reduced before the first declaration; declarations are
    // joined from the last back to the first, at the end of the file.
    Parsed decs = parseText("specification S let x = 1 ;; let y = 2 ;;");
    ASSERT_GE(decs.rules.size(), 4u);
    EXPECT_EQ(std::vector<int>(decs.rules.begin(), decs.rules.begin() + 4), (std::vector<int>{101, 99, 4, 2}));
    // The list rule 10 is right recursive: the empty list (7) must exist before the last
    // declaration can be joined to it, then the one before. Two declarations give 7, 10, 10, and 0
    // closes the file.
    EXPECT_EQ(std::vector<int>(decs.rules.end() - 4, decs.rules.end()), (std::vector<int>{7, 10, 10, 0}));
    // Rule 61 is reduced once for each of the two let declarations.
    EXPECT_EQ(std::count(decs.rules.begin(), decs.rules.end(), 61), 2);

    Parsed main = parseText("main a");
    // No 7 appears, since a file with only a main part builds no declaration list. The name climbs
    // through 149, 181 and 192 to an expression before 9 takes it as the main part.
    EXPECT_EQ(main.rules, (std::vector<int>{1, 149, 181, 192, 9, 0}));
}

// Several rejected texts differ from an accepted one by a single detail, which pins the boundary
// of a rule: "main ( x ) where y = 1" parses but "main x where y = 1" does not, and "main ~ ( x )"
// parses but "main ~ x" does not.
TEST(LrDriver, AcceptedAndRejectedInputs) {
    const char* good[] = {
        "specification S", "specification S ;;", "specification S ( T )", "specification S ( T ) ;;",
        "specification S main a", "main e ;;", "let x = 1 ;; main e", "MSGS ;;",
        "MSGS ( [ #a ] : t ) internal ( [ #b ; #c ] t , base x ) ;;", "import a b c ;;", "infix f ;;", "infixr 3 f ;;",
        "let f x y : t = e ;;", "let infix 5 plus x y = e ;;", "main ( )", "main ( a , b , c )",
        "main [ ]", "main { }", "main ~ 1", "main ~ ( x )", "main ~ ~ 1", "main ( x ) where y = 1",
        "main 1 where y = 2", "main op x where y = 1", "main ( x ) /~", "main op + 1 2", "main op =",
        "main f | |", "main f | a ; |", "main x | a |", "main base | a |", "main f | a | & b",
        "main f ^| a ; Prior ( self ) ? g |", "main a ? b", "main ? g", "main a ? ? b",
        "constant c : ( x : ( a -> b ) ) ;;", "constant c : 'a list list ;;",
        "constant c : ( 'a , 'b ) map ;;", "constant c : t with 'a in { n : int , int list } ;;",
        "type ( 'a , 'b ) t = 'a ;;", "main case x of { } => 1 of MSG ( _ , p ) => 2",
        "main Base ( @ e )", "main Base ( [ ] @ e )", "let [ ] = e ;;", "main \\ x : t1 : t2 . x",
        "main case x of p : t1 : t2 => 1",
        "main \\ x : t . x", "main if a then b else c",
    };
    for (const char* g : good) EXPECT_TRUE(accepts(g)) << g;
    const char* bad[] = {
        "specification S ;", "main a ;", "main e ;; let x = 1 ;;", "let x = 1 ;", "let x = 1",
        "import ;;", "let ( x ) y = e ;;", "main ( a , )", "main [ a ; ]", "main a ?", "main a ??",
        "main ~ x", "main x where y = 1", "main x /~", "main f | g x |", "main f | Prior ( self ) ; a |",
        "main f | a ; ; b |", "main f | a | b", "main if a then b", "constant c : ( x : a -> b ) ;;",
        "constant c : t with 'a in { } ;;", "type ( 'a ) t = 'a ;;", "main fn", "main overload",
        "let x = fn ;;", "let p : t1 : t2 = e ;;",
    };
    for (const char* b : bad) EXPECT_FALSE(accepts(b)) << b;
}

namespace {

// The recording repair leaves by throwing and so cannot return what it saw; it stores the window
// size and offending terminal here for the test to read afterwards.
size_t gSeenWindow = 0;
int gSeenTerminal = -1;
ParseConfig recordingRepair(const TokenPair& offending, const Window& w, const LrEnv&) {
    gSeenWindow = w.size();
    gSeenTerminal = offending.token.terminal;
    throw lr::ParseError();
}

// Follows the below links to the oldest entry, or gives null for an empty stack. The pointer owns
// nothing and is valid only while some StackP still holds the chain.
const StackNode* bottom(const StackP& s) {
    const StackNode* p = s.get();
    while (p && p->below) p = p->below.get();
    return p;
}

// Each declaration is six tokens, as ";;" counts for two, so three of them already outrun the
// fifteen shifts of the counted phase.
std::string manyDecs(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "let x = 1 ;; ";
    return s;
}

}  // namespace

TEST(LrDriver, WindowOfConfigurations) {
    TokenPair first = get(streamOf(manyDecs(10)));
    ParseConfig c{first, startStack(first), Window{}};
    // The start configuration is pushed by hand before any shift. Each of the fifteen counted
    // shifts then adds one, which is how the window reaches sixteen.
    c.window.push(Configuration{c.stack, first});
    CountedResult r = countedParse(std::move(c), kWindowDistance, LrEnv{});
    EXPECT_EQ(r.distanceLeft, 0);
    // An action is handed back when the parse stops before the distance is used up; here the
    // distance ran out first.
    EXPECT_FALSE(r.action.has_value());
    ASSERT_EQ(r.config.window.size(), size_t(kWindowLength));
    // Configurations hold shared stacks, not copies: all end in the one
    // start entry, and the newest is the current stack itself.
    for (size_t i = 0; i < r.config.window.size(); ++i)
        EXPECT_EQ(bottom(r.config.window.at(i).stack), bottom(r.config.stack)) << i;
    // Comparing StackP compares addresses, so this demands the same cell and not merely an equal
    // one.
    EXPECT_EQ(r.config.window.newest().stack, r.config.stack);
    EXPECT_EQ(r.config.window.newest().pair.rest, r.config.pair.rest);
    EXPECT_EQ(r.config.window.at(0).pair.token.left, first.token.left);

    // Errors reach the repair with the window as it stands: in the steady
    // phase sixteen configurations, in the counted phase one more than the
    // tokens shifted so far.
    struct Case { std::string text; size_t window; int terminal; };
    // In "let x = fn ;;" three tokens are shifted before FN, hence a window of 3 + 1 = 4; a
    // leading "fn" leaves just the start configuration. Five declarations shift 30 tokens, well
    // into the steady phase, where the size stays at 16.
    const Case cases[] = {
        {manyDecs(5) + "let x = fn ;;", 16, T::FN},
        {"let x = fn ;;", 4, T::FN},
        {"fn", 1, T::FN},
        {manyDecs(3) + "let x", 16, T::EOF_},
    };
    for (const Case& k : cases) {
        LrEnv env;
        env.repair = &recordingRepair;
        // Cleared for each case, so that a parse that never reaches the repair shows 0 and not the
        // size left by the previous case.
        gSeenWindow = 0;
        EXPECT_THROW(lrParse(get(streamOf(k.text)), env), lr::ParseError) << k.text;
        EXPECT_EQ(gSeenWindow, k.window) << k.text;
        EXPECT_EQ(gSeenTerminal, k.terminal) << k.text;
    }
}

TEST(LrDriver, WindowSlidesOverTheOldest) {
    // Configurations told apart by their token's column; a full buffer
    // (the steady length) and a shorter window both keep the newest ones,
    // oldest first.
    auto pairAt = [](int column) {
        TokenPair p;
        p.token.left = p.token.right = {1, column};
        return p;
    };
    for (int length : {kWindowLength, 5}) {
        Window w;
        for (int i = 0; i < length; ++i) w.push(Configuration{nullptr, pairAt(i)});
        // Forty slides carry a window of either length round its buffer several times over. With
        // length 5 the columns pushed are 0 to 4, then 5 to 44 slide in, and 40 to 44 remain.
        for (int i = length; i < length + 40; ++i) w.slide(nullptr, pairAt(i));
        ASSERT_EQ(w.size(), size_t(length));
        for (int i = 0; i < length; ++i) EXPECT_EQ(w.at(size_t(i)).pair.token.left.column, 40 + i) << length;
        // A push must not evict by itself, even at the steady length: the window holds one extra
        // entry until dropOldest removes column 40. Had push dropped it already, the oldest would
        // now be 42 and not 41.
        w.push(Configuration{nullptr, pairAt(99)});
        w.dropOldest();
        EXPECT_EQ(w.newest().pair.token.left.column, 99);
        EXPECT_EQ(w.at(0).pair.token.left.column, 41);
    }
}

// The texts have 4, 15 and 16 tokens, so they fall below, on and just past the border between the
// counted and the steady phase.
TEST(LrDriver, ShortAndExactInputs) {
    // Fewer than fifteen tokens accept in the counted phase; exactly fifteen
    // end it with the last shift; both are accepted.
    for (const char* text : {"main a b c", "main a b c d e f g h i j k l m n", "main a b c d e f g h i j k l m n o"})
        EXPECT_TRUE(accepts(text)) << text;
}

TEST(LrDriver, LongStacksAreReleasedWithoutRecursion) {
    StackP s;
    // Moving s in leaves each cell held only by the one above it, so dropping the top sets off the
    // release of the whole chain. A release that called itself for each cell would run out of
    // native stack at this depth.
    for (int i = 0; i < 600000; ++i) s = pushEntry(std::move(s), 1, SemVal::voidValue(), {1, 1}, {1, 1});
    StackP middle = s;
    // s still holds the top during this walk, so nothing is freed until the reset below; that
    // release then has to stop at the cell middle holds.
    for (int i = 0; i < 300000; ++i) middle = middle->below;
    s.reset();      // the upper half goes, the lower half is still held
    middle.reset();  // and now the rest
    // Getting here is the check: a stack overflow in either release would have ended the process.
    SUCCEED();
}

TEST(LrDriver, StackCellsAndTheirValuesCountTheirHolders) {
    auto thunk = makePooledErased<RuleThunk>();
    const ThunkP held = thunk;
    const TokenText text = makePooled<const std::string>("abc");
    StackP base = pushEntry(nullptr, 0, SemVal::voidValue(), {1, 1}, {1, 1});
    StackP withThunk = pushEntry(base, 2, SemVal::nonterminal(4, held), {1, 1}, {1, 3});
    StackP withText = pushEntry(withThunk, 3, SemVal::terminalText(T::ID, text), {1, 5}, {1, 7});
    // One holder is the variable and the other is the below link of the cell pushed on top;
    // pushing shares the lower cell and does not copy it.
    EXPECT_EQ(base.use_count(), 2);
    EXPECT_EQ(withThunk.use_count(), 2);
    // Depth counts the entries underneath, so the bottom cell has 0 and this third one has 2.
    EXPECT_EQ(withText->depth, 2u);
    EXPECT_EQ(withText->value.text, text);
    EXPECT_EQ(withText->below->value.thunk, held);
    EXPECT_EQ(held.use_count(), 3);  // thunk, held and the cell's value
    EXPECT_EQ(text.use_count(), 2);

    // Values copied, moved and assigned across their kinds keep the one
    // they hold and let the other go.
    SemVal a = withText->value;
    SemVal b = withThunk->value;
    EXPECT_EQ(text.use_count(), 3);
    EXPECT_EQ(held.use_count(), 4);
    a = b;  // a text replaced by a thunk
    EXPECT_EQ(text.use_count(), 2);
    EXPECT_EQ(held.use_count(), 5);
    EXPECT_EQ(a.thunk, held);
    b = SemVal::terminalText(T::ID, text);  // and the other way
    EXPECT_EQ(held.use_count(), 4);
    EXPECT_EQ(b.text, text);
    SemVal c = std::move(b);
    EXPECT_EQ(c.text, text);
    // The holders are text, the cell's value and c. The move left b with no share, otherwise this
    // would be 4.
    EXPECT_EQ(text.use_count(), 3);
    a = SemVal::voidValue();
    EXPECT_FALSE(a.thunk);
    EXPECT_EQ(held.use_count(), 3);

    // A cell lives while any holder does; the last one frees it and what
    // only it held.
    StackP again = withText;
    withText.reset();
    EXPECT_EQ(again->value.text, text);
    withThunk.reset();
    EXPECT_EQ(held.use_count(), 3);  // still below `again`
    again.reset();
    // Releasing the top cell also releases the one below it, whose thunk loses a holder; only the
    // variables thunk and held remain.
    EXPECT_EQ(held.use_count(), 2);
    EXPECT_EQ(text.use_count(), 2);  // c's copy and text
    // The link from the freed cell above is gone, leaving the variable as the only holder.
    EXPECT_EQ(base.use_count(), 1);
}

// The list is joined only at the end of input, so each declaration leaves itself and two
// semicolons on the stack until then: 200000 declarations mean about 600000 entries, unwound in
// one run of reductions.
TEST(LrDriver, LongFiles) {
    const int n = test::sized(200000, 20000);
    std::vector<Token> toks;
    toks.reserve(size_t(n) * 5);
    const auto decl = qx::testing::wordsToTokens("let x = 1 ;;");
    for (int i = 0; i < n; ++i) {
        // Taken by copy, because the token is given its own line and then moved from, while decl
        // serves again for the next declaration.
        for (Token t : decl) {
            t.left.line = t.right.line = i + 1;
            toks.push_back(std::move(t));
        }
    }
    Recorder rec;
    LrEnv env;
    env.observer = &rec;
    Accepted a = lrParse(get(streamOf(toks)), env);
    EXPECT_EQ(a.value.tag, 1);
    EXPECT_EQ(std::count(rec.rules.begin(), rec.rules.end(), 10), n);
    // Child 2 of the file is the head of the list, and rule 10 there shows a non-empty one; an
    // empty list would be rule 7.
    EXPECT_EQ(a.value.thunk->child(2).rule, 10);
}

TEST(LrDriver, LookupFailures) {
    // A state number out of range is reported as IndexFailure, while an existing state that has no
    // goto for the nonterminal throws lr::Goto, so callers can tell the two apart.
    EXPECT_THROW(actionLookup(543, 0), lr::IndexFailure);
    EXPECT_THROW(actionLookup(-1, 0), lr::IndexFailure);
    EXPECT_THROW(gotoLookup(543, 1), lr::IndexFailure);
    EXPECT_THROW(gotoLookup(0, 57), lr::Goto);
    // Terminals outside the numbering get the state's default.
    EXPECT_EQ(actionLookup(0, 200), lr::LrAction::reduce(1));
    // A negative terminal takes the same default as one that is too large. For state 0 that is
    // reduce 1, the empty header that also begins the reductions of an empty file.
    EXPECT_EQ(actionLookup(0, -3), lr::LrAction::reduce(1));
}
