#include <gtest/gtest.h>

#include "lexer/terminals.h"
#include "parser/parse_failures.h"
#include "parser/rule_actions.h"

using namespace qx;

namespace {

ThunkP thunkOf(int rule) {
    auto t = makePooledErased<RuleThunk>();
    t->rule = int16_t(rule);
    return t;
}

StackP push(StackP s, SemVal v, Position l, Position r) { return pushEntry(std::move(s), 1, std::move(v), l, r); }

}  // namespace

TEST(RuleActions, CapturesExactlyWhatTheRuleKeeps) {
    // spec = SPEC vid SEMICOLON SEMICOLON keeps the first SEMICOLON's left
    // position only, but its entry spans to the second one.
    StackP bottom = pushEntry(nullptr, 0, SemVal::voidValue(), {1, 1}, {1, 1});
    ThunkP vid = thunkOf(99);
    StackP s = push(bottom, SemVal::voidValue(), {1, 1}, {1, 13});
    s = push(s, SemVal::nonterminal(17, vid), {1, 15}, {1, 16});
    s = push(s, SemVal::voidValue(), {1, 18}, {1, 18});
    s = push(s, SemVal::voidValue(), {1, 20}, {1, 20});
    ActionContext cells;
    Reduction r = ruleActions(3, {2, 1}, s, &cells);
    EXPECT_EQ(r.nonterminal, 2);
    EXPECT_EQ(r.rest, bottom);
    EXPECT_EQ(r.left, (Position{1, 1}));
    EXPECT_EQ(r.right, (Position{1, 20}));
    ASSERT_EQ(r.value.tag, 2);
    const RuleThunk& t = *r.value.thunk;
    EXPECT_EQ(t.rule, 3);
    EXPECT_EQ(t.cells, nullptr);
    EXPECT_EQ(t.left(1), (Position{1, 1}));
    EXPECT_EQ(t.right(1), (Position{1, 13}));
    EXPECT_EQ(t.childPtr(2), vid);  // shared, not copied
    EXPECT_EQ(t.right(2), (Position{1, 16}));
    EXPECT_EQ(t.left(3), (Position{1, 18}));
    EXPECT_THROW(t.right(3), Impossible);
    EXPECT_THROW(t.left(4), Impossible);

    // ident = ID keeps the text; infexp = expitems refers to two cells.
    StackP id = push(bottom, SemVal::terminalText(T::ID, makePooled<const std::string>("abc")), {3, 4}, {3, 6});
    Reduction ident = ruleActions(101, {9, 9}, id, &cells);
    EXPECT_EQ(ident.value.thunk->text(1), "abc");
    EXPECT_EQ(ident.value.thunk->left(1), (Position{3, 4}));
    StackP items = push(bottom, SemVal::nonterminal(51, thunkOf(149)), {1, 2}, {1, 3});
    EXPECT_EQ(ruleActions(181, {1, 4}, items, &cells).value.thunk->cells, &cells);
}

TEST(RuleActions, EmptyAndPassedOnValues) {
    StackP bottom = pushEntry(nullptr, 0, SemVal::voidValue(), {1, 1}, {1, 1});
    Reduction a = ruleActions(118, {4, 7}, bottom, nullptr);
    Reduction b = ruleActions(118, {5, 2}, bottom, nullptr);
    EXPECT_EQ(a.value.thunk, b.value.thunk);  // one shared constant
    EXPECT_EQ(a.value.thunk, emptyRuleValue(118));
    EXPECT_TRUE(a.value.thunk->isEmptyRule());
    EXPECT_EQ(a.left, (Position{4, 7}));
    EXPECT_EQ(a.right, (Position{4, 7}));
    EXPECT_EQ(a.rest, bottom);
    for (int r : {1, 7, 17, 22, 42, 44, 60, 118, 124, 277}) EXPECT_NE(emptyRuleValue(r), nullptr) << r;
    EXPECT_EQ(emptyRuleValue(3), nullptr);

    // specopt = spec hands on the header's own value.
    ThunkP spec = thunkOf(4);
    StackP s = push(bottom, SemVal::nonterminal(2, spec), {1, 1}, {1, 9});
    Reduction p = ruleActions(2, {2, 1}, s, nullptr);
    EXPECT_EQ(p.value.tag, 46);
    EXPECT_EQ(p.value.thunk, spec);
}

TEST(RuleActions, EntriesThatDoNotFitTheRule) {
    StackP bottom = pushEntry(nullptr, 0, SemVal::voidValue(), {1, 1}, {1, 1});
    StackP wrong = push(bottom, SemVal::nonterminal(19, thunkOf(110)), {1, 1}, {1, 1});
    StackP voidId = push(bottom, SemVal::voidValue(), {1, 1}, {1, 1});
    EXPECT_THROW(ruleActions(281, {1, 1}, bottom, nullptr), MlyAction);
    EXPECT_THROW(ruleActions(-1, {1, 1}, bottom, nullptr), MlyAction);
    EXPECT_THROW(ruleActions(3, {1, 1}, wrong, nullptr), MlyAction);    // stack too short
    EXPECT_THROW(ruleActions(99, {1, 1}, wrong, nullptr), MlyAction);   // opvid where ident is due
    EXPECT_THROW(ruleActions(101, {1, 1}, voidId, nullptr), MlyAction); // ID without its text
    EXPECT_NO_THROW(ruleActions(100, {1, 1}, wrong, nullptr));
}

TEST(RuleValues, CapturesHoldAChildOrATextThroughCopiesAndMoves) {
    ThunkP child = thunkOf(99);
    auto text = makePooled<const std::string>("x");
    Capture c(Capture::Value | Capture::Left, child, nullptr, {1, 2}, {});
    Capture t(Capture::Value, nullptr, text, {}, {});
    EXPECT_EQ(c.child(), child);
    EXPECT_FALSE(c.text());
    EXPECT_EQ(t.text(), text);
    EXPECT_FALSE(t.child());
    Capture copy = c;
    EXPECT_EQ(child.use_count(), 3);
    copy = t;  // a text replaces a child
    EXPECT_EQ(child.use_count(), 2);
    EXPECT_EQ(copy.text(), text);
    Capture moved = std::move(c);
    EXPECT_EQ(moved.child(), child);
    EXPECT_FALSE(c.child());
    EXPECT_EQ(moved.left, (Position{1, 2}));
    EXPECT_EQ(moved.takeChild(), child);
    EXPECT_FALSE(moved.child());
    EXPECT_EQ(child.use_count(), 1);
}

TEST(RuleValues, ValuesWithTheirCapturesInOneBlockReleaseLongChains) {
    // A chain as long right-recursive lists make: each value holds the next
    // in its last capture; dropping the head must not recurse.
    SharedErased<RuleThunk> head = makeRuleThunk(11, 4, nullptr);
    ThunkP rest = head;
    for (int i = 0; i < 300000; ++i) {
        SharedErased<RuleThunk> next = makeRuleThunk(10, size_t(1 + i % 16), nullptr);
        next->captures().back().setChild(std::move(rest));
        next->captures().front().mask = Capture::Left;
        rest = std::move(next);
    }
    head.reset();
    const RuleThunk* t = rest.get();
    size_t length = 1;
    while (t->rule == 10) {
        t = t->captures().back().child().get();
        ++length;
    }
    EXPECT_EQ(length, 300001u);
    EXPECT_THROW(makeRuleThunk(10, 17, nullptr), Impossible);
    rest.reset();
}

TEST(RuleActions, MovesValuesOnlyOutOfEntriesThatTheStackAloneReaches) {
    // spec = SPEC vid SEMICOLON SEMICOLON takes vid's value from the third
    // entry from the top.
    StackP bottom = pushEntry(nullptr, 0, SemVal::voidValue(), {1, 1}, {1, 1});
    ThunkP vid = thunkOf(99);
    auto stack = [&](StackP* mid) {
        StackP s = push(bottom, SemVal::voidValue(), {1, 1}, {1, 5});
        s = push(s, SemVal::nonterminal(17, vid), {1, 7}, {1, 9});
        if (mid) *mid = s;
        s = push(s, SemVal::voidValue(), {1, 10}, {1, 10});
        return push(s, SemVal::voidValue(), {1, 11}, {1, 11});
    };
    const RuleThunk* vidEntryValue = nullptr;
    {
        // A snapshot shares the whole stack: every entry keeps its value.
        StackP s = stack(nullptr);
        StackP snapshot = s;
        Reduction r = ruleActions(3, {2, 1}, s, nullptr);
        EXPECT_EQ(r.value.thunk->childPtr(2), vid);
        EXPECT_EQ(snapshot->below->below->value.thunk, vid);
        EXPECT_EQ(vid.use_count(), 3);
    }
    {
        // A snapshot holds vid's entry only; the entries above it are the
        // reduction's alone.
        StackP mid;
        StackP s = stack(&mid);
        Reduction r = ruleActions(3, {2, 1}, s, nullptr);
        EXPECT_EQ(mid->value.thunk, vid);
        EXPECT_EQ(vid.use_count(), 3);
    }
    {
        // Nothing else holds the stack: the value moves.
        StackP s = stack(nullptr);
        const StackNode* entry = s->below->below.get();
        Reduction r = ruleActions(3, {2, 1}, s, nullptr);
        EXPECT_EQ(r.value.thunk->childPtr(2), vid);
        EXPECT_EQ(entry->value.thunk, nullptr);
        EXPECT_EQ(vid.use_count(), 2);
        vidEntryValue = r.value.thunk->childPtr(2).get();
    }
    EXPECT_EQ(vidEntryValue, vid.get());
    EXPECT_EQ(vid.use_count(), 1);
}

TEST(RuleActions, AFailedReductionLeavesTheEntriesAsTheyWere) {
    // The first captured value would move before the second is found
    // missing; both rules fail and the first entry keeps its value.
    StackP bottom = pushEntry(nullptr, 0, SemVal::voidValue(), {1, 1}, {1, 1});
    ThunkP spec = thunkOf(4);
    auto atom = makePooled<const std::string>("a");
    struct Case {
        int rule;
        std::vector<SemVal> values;
    };
    const Case cases[] = {
        {0, {SemVal::nonterminal(46, spec), SemVal::nonterminal(47, nullptr)}},              // file = specopt decs
        {12, {SemVal::terminalText(T::ATOM, atom), SemVal::voidValue(), SemVal::nonterminal(55, nullptr)}},  // ATOM ; atomseq
    };
    for (const Case& c : cases) {
        StackP s = bottom;
        for (const SemVal& v : c.values) s = push(std::move(s), v, {1, 1}, {1, 2});
        const StackNode* first = s.get();
        for (size_t i = 1; i < c.values.size(); ++i) first = first->below.get();
        EXPECT_THROW(ruleActions(c.rule, {1, 3}, s, nullptr), MlyAction) << c.rule;
        EXPECT_EQ(first->value.thunk, c.values[0].thunk) << c.rule;
        EXPECT_EQ(first->value.text, c.values[0].text) << c.rule;
    }
}

TEST(RuleValues, HollowingLetsGoOfWhatTheValueAloneHolds) {
    // top holds `own` (held by top alone, itself holding `deep` and a
    // text), `shared` (held by the test as well) and a text.
    ThunkP deep = thunkOf(99);
    ThunkP shared = thunkOf(99);
    auto text = makePooled<const std::string>("t");
    SharedErased<RuleThunk> own = makeRuleThunk(10, 2, nullptr);
    own->captures()[0] = Capture(Capture::Value, deep, nullptr, {}, {});
    own->captures()[1] = Capture(Capture::Value, nullptr, text, {}, {});
    SharedErased<RuleThunk> top = makeRuleThunk(10, 3, nullptr);
    top->captures()[0] = Capture(Capture::Value, std::move(own), nullptr, {}, {});
    top->captures()[1] = Capture(Capture::Value | Capture::Left, shared, nullptr, {2, 3}, {});
    top->captures()[2] = Capture(Capture::Value, nullptr, text, {}, {});
    EXPECT_EQ(deep.use_count(), 2);
    EXPECT_EQ(text.use_count(), 3);
    top->hollow();
    EXPECT_EQ(deep.use_count(), 1);  // `own` went, and with it its children
    EXPECT_EQ(shared.use_count(), 1);
    EXPECT_EQ(text.use_count(), 1);
    EXPECT_EQ(shared->rule, 99);
    EXPECT_THROW(top->child(1), Impossible);
    EXPECT_THROW(top->text(3), Impossible);
    EXPECT_EQ(top->left(2), (Position{2, 3}));  // positions stay
}
