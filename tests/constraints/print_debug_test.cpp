// Debug texts of internal types, schemes, bounds, label sets and
// environments, compared byte for byte.
#include <gtest/gtest.h>

#include <climits>

#include "../common/test_sizes.h"
#include "base/bigstack.h"
#include "base/failures.h"
#include "constraints/int_text.h"
#include "constraints/print_bound.h"
#include "constraints/print_env.h"
#include "constraints/print_ity.h"
#include "constraints/print_scheme.h"
#include "../solver/type_builders.h"

using namespace qx;
using namespace qx::testing;

namespace {

// Builds values with the type_builders helpers, prints them and compares the exact text. Small
// values go through expectAll as pairs of printed and expected text, while the deep ones get their
// expected text from loops that mirror how the value was nested. The printed texts are computed
// while a table is being built, so an exception in one printer ends its test before any pair is
// compared. The last tests also control the stack on which the printer runs.
struct TextCase {
    std::string text;
    std::string expected;
};

void expectAll(const std::vector<TextCase>& cases) {
    // EXPECT_EQ does not stop the loop, so one run reports each differing pair, with its position
    // in the table counted from 0.
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].text, cases[i].expected) << "case " << i;
}

}  // namespace

TEST(DebugPrinters, IntegersUseTildeForNegatives) {
    // INT32_MIN has no positive counterpart in 32 bits. Negating it as an int32_t before writing
    // the digits would overflow, so this case guards the route by which the digits of a negative
    // number are made.
    expectAll({
        {intText(0), "0"},
        {intText(7), "7"},
        {intText(-3), "~3"},
        {intText(INT32_MAX), "2147483647"},
        {intText(INT32_MIN), "~2147483648"},
    });
}

TEST(DebugPrinters, InternalTypes) {
    // An arrow type whose parts carry labels of their own: 9 on the explicit variable and 12 on
    // its wrapper. The sequence is printed before the constructor, and a wrapper's label after
    // what it wraps.
    ItyP fn = app(seq({var(3), dep(etv("a", 9), 12)}, 7), name("->", false, 7));
    // Nested wrappers must print one ITYDEP, ITYSEQDEP or ITYCONDEP per label, innermost first:
    // label 1 put on before label 2 stands closer to the type. The equality status is spelled out
    // both ways, so label 0 gives EQ(0) and not NEQ. Names such as -> and * go in as they are.
    expectAll({
        {toStringIty(*fn), "ITYCON(ITYSEQSEQ([ITYVAR(3,NEQ),ITYDEP(ITYETV(a,9),DEPL(12))],7),ITYCONNAM(->,false,7))"},
        {toStringIty(*eqVar(5, 0)), "ITYVAR(5,EQ(0))"},
        {toStringIty(*var(4)), "ITYVAR(4,NEQ)"},
        {toStringIty(*eqVar(4, 0)), "ITYVAR(4,EQ(0))"},
        {toStringIty(*orType(seqDep(seqVar(4), 30), 2, 15)), "ITYOR(ORSEQ(ITYSEQDEP(ITYSEQVAR(4),DEPL(30)),2,15))"},
        {toStringItycon(*conDep(name("List", true, 5), 6)), "ITYCONDEP(ITYCONNAM(List,true,5),DEPL(6))"},
        {toStringItyseq(*seq({}, 8)), "ITYSEQSEQ([],8)"},
        {toStringItyseq(*seq({var(1)}, 8)), "ITYSEQSEQ([ITYVAR(1,NEQ)],8)"},
        {toStringIty(*dep(dep(var(1), 1), 2)), "ITYDEP(ITYDEP(ITYVAR(1,NEQ),DEPL(1)),DEPL(2))"},
        {toStringItyseq(*seqDep(seqDep(seqVar(2), 1), 2)), "ITYSEQDEP(ITYSEQDEP(ITYSEQVAR(2),DEPL(1)),DEPL(2))"},
        {toStringItycon(*conDep(conDep(name("*"), 1), 2)), "ITYCONDEP(ITYCONDEP(ITYCONNAM(*,true,0),DEPL(1)),DEPL(2))"},
        {toStringIty(*mkItyVar(-1, EqStatus::eq(-2))), "ITYVAR(~1,EQ(~2))"},
        {toStringIty(*etv("'a", INT32_MIN)), "ITYETV('a,~2147483648)"},
        {toStringIty(*app(seqDep(seq({}, 0), 4), conDep(name("Unit"), 3))),
         "ITYCON(ITYSEQDEP(ITYSEQSEQ([],0),DEPL(4)),ITYCONDEP(ITYCONNAM(Unit,true,0),DEPL(3)))"},
    });
}

TEST(DebugPrinters, BoundsAndLabelSets) {
    // toStringDepl takes and returns a pair of texts. With labels it puts their list and then the
    // old first text in front of the second, and makes the first a comma: {";", "!"} with {1,3}
    // becomes {",", "DEPL(1),DEPL(3);!"}. An empty set returns the pair unchanged. Starting from
    // {"", "]"} therefore leaves a closed list in the second text.
    auto depl = [](std::vector<int32_t> l) {
        return "[" + toStringDepl({"", "]"}, LabelSet::fromLabels(std::move(l))).second;
    };
    // Sets print in sorted order whatever order they were given in. Numbers sort by value, so 3
    // comes before 12 and ~1 before 2. Names sort by bytes, and since the apostrophe is below the
    // letters, ''a comes before 'a, and 'a before its extension 'ab.
    expectAll({
        {toStringBound(*bound({}, {}, {})), "({},{},{})"},
        {toStringBound(*bound({5}, {}, {})), "({5},{},{})"},
        {toStringBound(*bound({12, 3}, {"'a"}, {4})), "({3,12},{'a},{4})"},
        {toStringBound(*bound({3, 7, 12}, {"'b", "''a", "'a", "'ab"}, {2, -1})), "({3,7,12},{''a,'a,'ab,'b},{~1,2})"},
        {depl({10, 2}), "[DEPL(2),DEPL(10)]"},
        {depl({0}), "[DEPL(0)]"},
        {depl({}), "[]"},
        {toStringDepl({"s", "t"}, LabelSet{}).first + "|" + toStringDepl({"s", "t"}, LabelSet{}).second, "s|t"},
        {toStringDepl({";", "!"}, LabelSet::fromLabels({3, 1})).first + "|" +
             toStringDepl({";", "!"}, LabelSet::fromLabels({3, 1})).second,
         ",|DEPL(1),DEPL(3);!"},
    });
}

TEST(DebugPrinters, Schemes) {
    // The labels are given as 11, 10 and expected as DEPL(10),DEPL(11), so the case also pins
    // their sorting inside a constraint.
    OverloadingConstraint oc = orEq(orseq(seqVar(8), 2, 10), orseq(seqVar(9), 3, 11), {11, 10});
    // Both constraint lists keep their frame when empty, as CSSCH([],CSSUB()). The or-constraints
    // are printed first although poly takes them last. An orseq built without its last argument
    // prints 0 there.
    expectAll({
        {toStringScheme(poly(bound({5}, {}, {}), var(5), {subIty(var(5), var(6))}, {oc})),
         "VPOLY(({5},{},{}),(CSSCH([(ORSEQ(ITYSEQVAR(8),2,10),ORSEQ(ITYSEQVAR(9),3,11),[DEPL(10),DEPL(11)])],"
         "CSSUB(SUBITY(ITYVAR(5,NEQ),ITYVAR(6,NEQ)))),ITYVAR(5,NEQ)))"},
        {toStringScheme(poly(bound({5}, {}, {}), var(5))), "VPOLY(({5},{},{}),(CSSCH([],CSSUB()),ITYVAR(5,NEQ)))"},
        {toStringScheme(mono(7, {12, 3})), "VMONO(7,[DEPL(3),DEPL(12)])"},
        {toStringScheme(mono(7)), "VMONO(7,[])"},
        {toStringScheme(odec(bound({}, {}, {}), 4, var(5))), "VODEC(({},{},{}),(4,ITYVAR(5,NEQ)))"},
        // Two of each kind: brackets around the or-constraints only.
        {toStringScheme(poly(bound({}, {}, {}), base("Int"),
                             {SubNam{name("Nat"), name("Int")}, SubSeq{seqVar(1), seq({})},
                              SubImp{seq({var(1)}), seqVar(2)}},
                             {orEq(orseq(seqVar(1), 1), orseq(seqVar(2), 2), {}),
                              orEq(orseq(seq({}), 3), orseq(seqVar(4), 4), {5})})),
         "VPOLY(({},{},{}),(CSSCH([(ORSEQ(ITYSEQVAR(1),1,0),ORSEQ(ITYSEQVAR(2),2,0),[]),"
         "(ORSEQ(ITYSEQSEQ([],0),3,0),ORSEQ(ITYSEQVAR(4),4,0),[DEPL(5)])],"
         "CSSUB(SUBNAM(ITYCONNAM(Nat,true,0),ITYCONNAM(Int,true,0)),SUBSEQ(ITYSEQVAR(1),ITYSEQSEQ([],0)),"
         "SUBIMP(ITYSEQSEQ([ITYVAR(1,NEQ)],0),ITYSEQVAR(2)))),ITYCON(ITYSEQSEQ([],0),ITYCONNAM(Int,true,0))))"},
    });
}

TEST(DebugPrinters, BindersUnderDependenciesAndFilteredSets) {
    // The origin follows the binder's closing parenthesis without a comma, as in
    // VMONO(3,[]))USERCODE. Of the forms here only ENVAPP breaks the line, after the comma between
    // its two halves; the members of ENVSET are parted by a plain comma.
    EnvP first = envApp(envDep(5, bin(Origin::USERCODE, BindVid{"f", mono(3)})),
                        env(EnvPol{env(EnvSet{{envDep(7, env(EnvAcc{AccVid{"f", 4}})),
                                                 env(EnvCst{CsIty{var(4), var(3)}})}}),
                                    PolKind::NES}));
    // One sequence serves as the parameter list and as the argument of the type function's body,
    // so its text appears twice below.
    ItySeqP params = seq({var(2)}, 0);
    // The type function is built body first but printed as bound, parameters, body. A dependency
    // on label 0 still gets its wrapper, and a missing overloading entry prints NONE where a
    // present one prints SOME(Int).
    EnvP second = envApp(
        envDep(0, bin(Origin::PRELUDE, BindTyc{"List", TypeFunction{app(params, name("List", true, 0)), params, bound({2}, {}, {})}})),
        env(EnvFil{env(EnvSet{{envDep(12, env(EnvAcc{AccTyc{"List", 6, 9}})),
                                  env(EnvOve{3, {std::string("Int"), std::nullopt}}), env(EnvLab{12, 9}),
                                  env(EnvErr{"function does not have parameters", ErrSort::SYNTAX}),
                                  env(EnvTof{"x"}), envNul()}}), 4}));
    expectAll({
        {toStringEnv(*first),
         "ENVAPP(ENVDEP(ENVBIN(BINDVID(f,VMONO(3,[]))USERCODE),DEPL(5)),\n"
         "ENVPOL(ENVSET(ENVDEP(ENVACC(ACCVID(f,4)),DEPL(7)),ENVCST(CSITY(ITYVAR(4,NEQ),ITYVAR(3,NEQ)))),NES))"},
        {toStringEnv(*second),
         "ENVAPP(ENVDEP(ENVBIN(BINDTYC(List,(({2},{},{}),(ITYSEQSEQ([ITYVAR(2,NEQ)],0),ITYCON(ITYSEQSEQ([ITYVAR(2,NEQ)],"
         "0),ITYCONNAM(List,true,0)))))PRELUDE),DEPL(0)),\n"
         "ENVFIL(ENVSET(ENVDEP(ENVACC(ACCTYC(List,(6,9))),DEPL(12)),ENVOVE(3,[SOME(Int),NONE]),ENVLAB(12,9),"
         "ENVERR(function does not have parameters,SYNTAX),ENVTOF(x),ENVNUL),4))"},
    });
}

TEST(DebugPrinters, EnvironmentForms) {
    // Error messages are copied without quoting, so the comma and parentheses of "x, (y)" stand in
    // the output like those of the printer itself. ENVLOC breaks the line as ENVAPP does, and both
    // keep the break when they sit inside a constraint or a set.
    expectAll({
        {toStringEnv(*envNul()), "ENVNUL"},
        {toStringEnv(*env(EnvSet{})), "ENVSET()"},
        {toStringEnv(*env(EnvSet{{envNul()}})), "ENVSET(ENVNUL)"},
        {toStringEnv(*env(EnvOve{4, {}})), "ENVOVE(4,[])"},
        {toStringEnv(*env(EnvVar{-3})), "ENVVAR(~3)"},
        {toStringEnv(*env(EnvMrk{2})), "ENVMRK(2)"},
        {toStringEnv(*env(EnvOvl{"+"})), "ENVOVL(+)"},
        {toStringEnv(*env(EnvCst{CsEnv{0, envNul()}})), "ENVCST(CSENV(0,ENVNUL))"},
        {toStringEnv(*env(EnvCst{CsEnv{2, envApp(env(EnvVar{1}), envNul())}})),
         "ENVCST(CSENV(2,ENVAPP(ENVVAR(1),\nENVNUL)))"},
        {toStringEnv(*env(EnvCst{CsNam{name("Int"), conDep(name("Nat"), 1)}})),
         "ENVCST(CSNAM(ITYCONNAM(Int,true,0),ITYCONDEP(ITYCONNAM(Nat,true,0),DEPL(1))))"},
        {toStringEnv(*env(EnvCst{CsSeq{seqVar(1), seq({})}})), "ENVCST(CSSEQ(ITYSEQVAR(1),ITYSEQSEQ([],0)))"},
        {toStringEnv(*env(EnvSub{subIty(base("Nat"), var(2))})),
         "ENVSUB(SUBITY(ITYCON(ITYSEQSEQ([],0),ITYCONNAM(Nat,true,0)),ITYVAR(2,NEQ)))"},
        {toStringEnv(*env(EnvSub{SubSeq{seqVar(1), seqVar(2)}})), "ENVSUB(SUBSEQ(ITYSEQVAR(1),ITYSEQVAR(2)))"},
        {toStringEnv(*bin(Origin::USERCODE, BindTyv{"'a", var(8), Explicitness::EXPLICIT})),
         "ENVBIN(BINDTYV('a,(ITYVAR(8,NEQ),EXPLICIT))USERCODE)"},
        {toStringEnv(*bin(Origin::PRELUDE, BindTyv{"'b", var(1), Explicitness::IMPLICIT})),
         "ENVBIN(BINDTYV('b,(ITYVAR(1,NEQ),IMPLICIT))PRELUDE)"},
        {toStringEnv(*bin(Origin::USERCODE, BindAtm{"m", mono(2, {1})})),
         "ENVBIN(BINDATM(m,VMONO(2,[DEPL(1)]))USERCODE)"},
        {toStringEnv(*env(EnvAcc{AccTyv{"'a", 1}})), "ENVACC(ACCTYV('a,1))"},
        {toStringEnv(*env(EnvAcc{AccAtm{"m", 2}})), "ENVACC(ACCATM(m,2))"},
        {toStringEnv(*env(EnvErr{"x, (y)", ErrSort::REBOUND})), "ENVERR(x, (y),REBOUND)"},
        {toStringEnv(*env(EnvErr{"bad", ErrSort::PARSE})), "ENVERR(bad,PARSE)"},
        {toStringEnv(*env(EnvPol{envNul(), PolKind::CON})), "ENVPOL(ENVNUL,CON)"},
        {toStringEnv(*env(EnvPol{envNul(), PolKind::TOP})), "ENVPOL(ENVNUL,TOP)"},
        {toStringEnv(*env(EnvLoc{env(EnvVar{1}), env(EnvVar{2})})), "ENVLOC(ENVVAR(1),\nENVVAR(2))"},
        {toStringEnv(*env(EnvSet{{envApp(envNul(), envNul()), envNul()}})), "ENVSET(ENVAPP(ENVNUL,\nENVNUL),ENVNUL)"},
        {toStringEnv(*env(EnvFil{envNul(), -1})), "ENVFIL(ENVNUL,~1)"},
    });
}

// A typing context of 200,000 links each way, and a nest of as many ENVDEP:
// the printer must not recurse on any of them.
TEST(DebugPrinters, LongEnvironmentsPrintWithoutRecursion) {
    const int n = test::sized(200000, 20000);
    EnvP left = envNul(), right = envNul(), deep = envNul();
    // Each round puts the newest node outermost in all three nests. After two rounds left is
    // ENVAPP(ENVAPP(ENVNUL,0),1) and right is ENVAPP(1,ENVAPP(0,ENVNUL)), writing each mark as its
    // number. They are printed on the test's own stack, without runWithLargeStack.
    for (int i = 0; i < n; ++i) {
        left = envApp(left, env(EnvMrk{i}));
        right = envApp(env(EnvMrk{i}), right);
        deep = envDep(i, deep);
    }
    std::string wantLeft, wantRight, wantDeep;
    for (int i = 0; i < n; ++i) {
        wantLeft += "ENVAPP(";
        // The outermost mark is the last one added, so right's numbers run down from n - 1 to 0.
        wantRight += "ENVAPP(ENVMRK(" + std::to_string(n - 1 - i) + "),\n";
        wantDeep += "ENVDEP(";
    }
    wantLeft += "ENVNUL";
    // The right nest closes all its ENVAPPs together at the end, since each of them ends with the
    // next.
    wantRight += "ENVNUL" + std::string(n, ')');
    wantDeep += "ENVNUL";
    for (int i = 0; i < n; ++i) {
        // Marks and labels come out from the innermost, 0, upwards. The two parentheses close the
        // mark or label and then the node around it.
        wantLeft += ",\nENVMRK(" + std::to_string(i) + "))";
        wantDeep += ",DEPL(" + std::to_string(i) + "))";
    }
    // Comparing with == inside EXPECT_TRUE keeps these very long texts out of a failure message.
    EXPECT_TRUE(toStringEnv(*left) == wantLeft);
    EXPECT_TRUE(toStringEnv(*right) == wantRight);
    EXPECT_TRUE(toStringEnv(*deep) == wantDeep);
}

// Nested arrows on both sides, 10,000 deep, on the work stack; a chain of
// 200,000 dependency wrappers costs no stack at all.
TEST(DebugPrinters, DeepTypes) {
    const int n = 10000;
    std::string text, want, chain;
    // The type is built, printed and released inside the callable, so recursion in any of these
    // steps runs on the large stack. Only the text leaves it, through the captured reference.
    runWithLargeStack([&] {
        ItyP t = var(0);
        for (int i = 0; i < n; ++i) t = arrow(arrow(t, var(1)), var(2));
        text = toStringIty(*t);
        return 0;
    });
    const std::string open = "ITYCON(ITYSEQSEQ([", close = "],0),ITYCONNAM(->,false,0))";
    // Each round of the build adds two arrows, so there are 2 * n openings. For n = 1 the text is
    // two openings, variable 0, then variable 1 with a close and variable 2 with a close.
    for (int i = 0; i < 2 * n; ++i) want += open;
    want += "ITYVAR(0,NEQ)";
    for (int i = 0; i < n; ++i) want += ",ITYVAR(1,NEQ)" + close + ",ITYVAR(2,NEQ)" + close;
    EXPECT_TRUE(text == want);

    ItyP d = var(0);
    for (int i = 0; i < 200000; ++i) d = dep(d, i);
    // The stack here is 16 MiB, or about 84 bytes for each of the 200,000 wrappers, too little for
    // a call per wrapper. The chain must therefore be printed by a loop.
    runWithLargeStack([&] {
        chain = toStringIty(*d);
        return 0;
    }, size_t(16) << 20);
    std::string wantChain;
    for (int i = 0; i < 200000; ++i) wantChain += "ITYDEP(";
    wantChain += "ITYVAR(0,NEQ)";
    for (int i = 0; i < 200000; ++i) wantChain += ",DEPL(" + std::to_string(i) + "))";
    EXPECT_TRUE(chain == wantChain);
}

// Nesting beyond the stack ends in the stack failure, not a crash.
TEST(DebugPrinters, TooDeepTypesFailCleanly) {
    // The type is built outside the limited stack, so that only the printing can exhaust it.
    // Unlike the wrappers above, nested arrows do use stack for each level.
    ItyP t = var(0);
    for (int i = 0; i < 200000; ++i) t = arrow(t, var(1));
    bool failed = false;
    runWithLargeStack([&] {
        // The exception is caught inside the callable, so it does not have to cross the stack
        // switch. Another exception type would not set the flag.
        try {
            (void)toStringIty(*t);
        } catch (const StackExhausted&) {
            failed = true;
        }
        return 0;
    }, size_t(16) << 20);
    EXPECT_TRUE(failed);
}
