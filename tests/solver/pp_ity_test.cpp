// User-facing texts of types, bounds and scheme constraints, and the typeof
// report lines, compared byte for byte.
#include <gtest/gtest.h>


#include "base/bigstack.h"
#include "pipe_capture.h"
#include "constraints/pp_ity.h"
#include "solver/typeof_report.h"
#include "type_builders.h"

using namespace qx;
using namespace qx::testing;

namespace {

// A type and the exact text expected for it, spaces and parentheses included.
struct PpCase {
    ItyP type;
    std::string expected;
};

// The whole table of FormsOfTypes is printed in this style. Other styles are compared in the next
// test.
const FormatStyle kStyle1 = FormatStyle::S1;

}  // namespace

TEST(PpIty, FormsOfTypes) {
    // A variable with no pair here, such as 5 or 9, prints as an underscore.
    const TyvarNames names({{3, "'a3"}, {7, "'a7"}, {7, "second"}});
    ItyP i = base("Int"), b = base("Bool"), r = base("Real");
    // The argument of an arrow and the parts of a product are put in parentheses even when they
    // are plain names, but the parts of a sum are not. So a sum whose first part is an arrow and
    // an arrow that returns a sum both print as (Int) -> Int + Bool. The infix forms of + and ->
    // need exactly two arguments; with another count the symbol follows the list, as in (Int)+.
    // Labels leave no trace.
    const std::vector<PpCase> cases = {
        {arrow(i, b), "(Int) -> Bool"},
        {arrow(i, arrow(i, i)), "(Int) -> (Int) -> Int"},
        {arrow(arrow(i, i), i), "((Int) -> Int) -> Int"},
        {app({i, b}, "*"), "(Int) * (Bool)"},
        {app({i}, "*"), "(Int)"},
        {app({i, b, r}, "*"), "(Int) * (Bool) * (Real)"},
        {app({}, "*"), "Unit"},
        {app({i, b}, "+"), "Int + Bool"},
        {app({arrow(i, i), b}, "+"), "(Int) -> Int + Bool"},
        {arrow(i, app({i, b}, "+")), "(Int) -> Int + Bool"},
        {app({i}, "List"), "(Int)List"},
        {app(seqVar(2), name("List")), "_ List"},
        {app(seqVar(2), name("*")), "_ *"},
        {app({i}, "+"), "(Int)+"},
        {app({i, b, r}, "->"), "(Int,Bool,Real)->"},
        {app({i, b}, "Pair"), "(Int,Bool)Pair"},
        {var(3), "'a3"},
        {var(5), "_"},
        {var(7), "'a7"},  // the first pair of a number counts
        {eqVar(3, 4), "'a3"},
        {etv("'b"), "'b"},
        {orType(seq({i, r}), 4), "i4:{Int,Real}"},
        {orType(seqVar(1), 4), "i4:{_}"},
        {orType(seq({}), 4), "i4:{}"},
        {orType(seqDep(seqDep(seq({i}), 1), 2), 6), "i6:{Int}"},
        {dep(dep(app(seqDep(seq({dep(i, 1)}), 2), conDep(conDep(name("List"), 3), 4)), 5), 6), "(Int)List"},
        {app({var(3), var(9)}, "Pair"), "('a3,_)Pair"},
    };
    for (size_t k = 0; k < cases.size(); ++k)
        EXPECT_EQ(ppIty(*cases[k].type, &names, kStyle1), cases[k].expected) << "case " << k;
}

TEST(PpIty, NamesAbsentOrEmptyAndStyles) {
    const TyvarNames none;
    ItyP t = arrow(var(5), etv("b"));
    // Without a table variables print as their numbers, while an empty table, in the next case,
    // makes them underscores. The name b gets a prime in S0 and Parenthesised and stays as it is
    // in S2 and S3.
    EXPECT_EQ(ppIty(*t, nullptr, FormatStyle::S0), "(5) -> 'b");
    EXPECT_EQ(ppIty(*t, &none, FormatStyle::S0), "(_) -> 'b");
    EXPECT_EQ(ppIty(*t, nullptr, FormatStyle::S2), "(5) -> b");
    EXPECT_EQ(ppIty(*t, nullptr, FormatStyle::S3), "(5) -> b");
    EXPECT_EQ(ppIty(*t, nullptr, FormatStyle::Parenthesised), "(5) -> 'b");
    // The minus sign of a number is written as a tilde.
    EXPECT_EQ(ppIty(*var(-2), nullptr, FormatStyle::S0), "~2");
}

TEST(PpIty, BoundsAndConstraints) {
    // ppBound also returns the names it gave to the bound's variables, in ascending order: 3 and 1
    // become the pairs for 1 and 3. The constraints below are printed with this table.
    auto [names, text] = ppBound(*bound({3, 1}, {"'b"}, {4}));
    EXPECT_EQ(text, "{'a1,'a3}{'b}{i4}");
    ASSERT_EQ(names.pairs().size(), 2u);
    EXPECT_EQ(names.pairs()[0], (std::pair<int32_t, std::string>{1, "'a1"}));
    EXPECT_EQ(names.pairs()[1], (std::pair<int32_t, std::string>{3, "'a3"}));
    EXPECT_EQ(ppBound(*bound({}, {}, {})).second, "{}{}{}");
    // Or-variables are ordered as numbers; ordered as text, i10 would come before i2.
    EXPECT_EQ(ppBound(*bound({}, {}, {2, 10})).second, "{}{}{i2,i10}");
    // Explicit variables are ordered by their characters, and the apostrophe sorts before letters,
    // so ''a precedes 'a.
    EXPECT_EQ(ppBound(*bound({}, {"'b", "''a", "'a"}, {})).second, "{}{''a,'a,'b}{}");

    ItyP i = base("Int"), r = base("Real");
    EXPECT_EQ(ppOrConstraint(orEq(orseq(seq({i, r}), 4), orseq(seq({i, r}), 6), {1}), &names),
              "(i4:{Int,Real}=i6:{Int,Real})");
    // Variable 1 of the sequence on the left is a sequence variable and prints as an underscore,
    // although the table has a name for type variable 1. The explicit variable c gets no prime
    // here.
    EXPECT_EQ(ppOrConstraint(orEq(orseq(seqVar(1), 2), orseq(seq({var(1), etv("c")}), 3), {}), &names),
              "(i2:{_}=i3:{'a1,c})");
    // Sequences have parentheses of their own inside those of the constraint, even when empty, but
    // a sequence variable has none. SubImp prints in the same form as SubSeq.
    const std::vector<std::pair<Subtyping, std::string>> subs = {
        {subIty(i, r), "(Int < Real)"},
        {subIty(var(3), var(8)), "('a3 < _)"},
        {SubNam{conDep(name("Nat"), 2), name("Int")}, "(Nat < Int)"},
        {SubSeq{seq({i}), seq({r})}, "((Int) < (Real))"},
        {SubSeq{seq({}), seqDep(seqVar(1), 3)}, "(() < _)"},
        {SubImp{seq({i, etv("d")}), seq({})}, "((Int,d) < ())"},
    };
    for (const auto& [s, want] : subs) EXPECT_EQ(ppSubtyping(s, &names), want);
}

TEST(PpIty, DeepTypesOnTheWorkStack) {
    const int n = 10000;
    std::string text;
    runWithLargeStack([&] {
        ItyP t = base("Int");
        ItyP u = base("Int");
        // t nests in the result of the arrow and u in its argument, so both directions of descent
        // are made deep. After two rounds u is ((Int) -> Int) -> Int, which is the shape that want
        // builds: n opening parentheses, Int, then n closing parts.
        for (int k = 0; k < n; ++k) {
            t = arrow(base("Int"), t);
            u = arrow(u, base("Int"));
        }
        text = ppIty(*t, nullptr, FormatStyle::S0) + "|" + ppIty(*u, nullptr, FormatStyle::S0);
        return 0;
    });
    std::string want;
    for (int k = 0; k < n; ++k) want += "(Int) -> ";
    want += "Int|" + std::string(n, '(') + "Int";
    for (int k = 0; k < n; ++k) want += ") -> Int";
    // Compared as a truth value, so that a failure does not print two texts of some 180,000
    // characters.
    EXPECT_TRUE(text == want);

    // Wrapper chains as long as a program's label sets cost no stack.
    ItyP d = base("Int");
    for (int k = 0; k < 200000; ++k) d = dep(d, k);
    ItySeqP q = seq({d});
    for (int k = 0; k < 200000; ++k) q = seqDep(q, k);
    ItyConP c = name("List");
    for (int k = 0; k < 200000; ++k) c = conDep(c, k);
    // The size passed is 16 << 20, or 16,777,216. That is about 83 for each of the 200,000
    // wrappers in a chain, too little for a walk that takes a stack frame per wrapper.
    runWithLargeStack([&] {
        text = ppIty(*app(q, c), nullptr, FormatStyle::S0) + "|" + ppSubtyping(SubSeq{q, q}, nullptr);
        return 0;
    }, size_t(16) << 20);
    EXPECT_EQ(text, "(Int)List|((Int) < (Int))");
}

TEST(Typeof, ReportLines) {
    ItyP i = base("Int");
    Scheme idScheme = poly(bound({12}, {}, {}), arrow(var(12), var(12)));
    // Variable 2 is not in the bound, and names come from the bound alone, so it prints as an
    // underscore in both the constraint and the type.
    Scheme withSubs = poly(bound({1}, {}, {}), arrow(var(1), var(2)), {subIty(var(2), i)});
    Scheme withOrs = poly(bound({}, {}, {5}), orType(seq({i}), 5), {},
                          {orEq(orseq(seq({i}), 5), orseq(seqVar(1), 7), {3})});
    Scheme both = poly(bound({}, {"'a"}, {}), etv("'a"), {subIty(i, i), subIty(var(1), var(1))},
                       {orEq(orseq(seq({}), 1), orseq(seq({}), 2), {}), orEq(orseq(seq({}), 3), orseq(seq({}), 4), {})});
    Scheme over = odec(bound({}, {}, {}), 4, app({etv("'a")}, "List"));
    Scheme monoScheme = mono(3, {1});
    // The answer holds a pointer to the scheme, which must therefore outlive it; the schemes above
    // are locals for that reason.
    auto found = [](const Scheme& s) { return TypeofAnswer{TypeofAnswer::Kind::FOUND, &s}; };
    // Constraints stand between the bound and the type as two lists, overloading first and
    // subtyping second. If either has an entry both are written, the empty one as [], and if
    // neither has, the whole group is left out. A monomorphic scheme prints its type without a
    // bound.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {typeofLine("f", found(idScheme)), "[TYPEOF: f has type \xE2\x88\x80{'a12}{}{}.('a12) -> 'a12]\n"},
        {typeofLine("g", found(withSubs)), "[TYPEOF: g has type \xE2\x88\x80{'a1}{}{}.([],[(_ < Int)])('a1) -> _]\n"},
        {typeofLine("h", found(withOrs)), "[TYPEOF: h has type \xE2\x88\x80{}{}{i5}.([(i5:{Int}=i7:{_})],[])i5:{Int}]\n"},
        {typeofLine("k", found(both)),
         "[TYPEOF: k has type \xE2\x88\x80{}{'a}{}.([(i1:{}=i2:{}),(i3:{}=i4:{})],[(Int < Int),(_ < _)])'a]\n"},
        {typeofLine("+", found(over)), "[TYPEOF: + has type \xE2\x88\x80{}{}{}.('a)List]\n"},
        {typeofLine("x", found(monoScheme)), "[TYPEOF: x has type _]\n"},
        {typeofLine("F", TypeofAnswer{TypeofAnswer::Kind::NOT_FOUND}), "[TYPEOF: F not found]\n"},
        {typeofLine("y", TypeofAnswer{TypeofAnswer::Kind::UNDETERMINED}), ""},
    };
    for (size_t k = 0; k < cases.size(); ++k) EXPECT_EQ(cases[k].first, cases[k].second) << "case " << k;

    // Each line reaches the stream at once: nothing stays in its buffer.
    PipeCapture capture;
    // An undetermined answer writes nothing, so the expected text starts with the line for x.
    writeTypeofReport(capture.out(), "y", TypeofAnswer{TypeofAnswer::Kind::UNDETERMINED});
    writeTypeofReport(capture.out(), "x", found(monoScheme));
    reportTypeof("z", nullptr, &capture.out());
    reportTypeof("f", &idScheme, &capture.out());
    // With no stream the call must do nothing, not even for a null scheme, which on a stream
    // reports the name as not found.
    reportTypeof("w", nullptr, nullptr);
    // flushed closes the write end and reads until the pipe ends, so it has to come after the last
    // report.
    EXPECT_EQ(capture.flushed(),
              "[TYPEOF: x has type _]\n[TYPEOF: z not found]\n[TYPEOF: f has type \xE2\x88\x80{'a12}{}{}.('a12) -> 'a12]\n");
}
