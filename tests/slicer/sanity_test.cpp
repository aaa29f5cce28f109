// The sanity reports over solved environments built by hand: which type
// variables are problems, in which order, with which labels and numbers.
#include <gtest/gtest.h>

#include "../solver/type_builders.h"
#include "base/failures.h"
#include "slicer/sanity.h"
#include "slicer_helpers.h"

using namespace qx;
using namespace qx::testing;

namespace {

struct Reports {
    test::CapturedOut console;
    TermP program = mk_term(PROG_P, 1000, "", {}, {}, {});
    ReportState state{1, ""};
    Counter ids{1};
    SanityReporter reporter{program, state, ids, console.stream()};
};

UniEnv solvedWith(EnvP bindings) {
    UniEnv u;
    u.run = std::make_shared<RunMaps>();
    u.tyc.chain = std::move(bindings);
    return u;
}

// kind index and labels of each record, "kind:l1,l2;" per record.
std::string summary(const std::vector<ErrorRecord>& records) {
    std::string s;
    for (const auto& r : records) {
        s += std::visit([](const auto& k) {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, ek::FREEITYVAR>) return std::string("I");
            else if constexpr (std::is_same_v<K, ek::FREEETYVAR>) return "E" + std::to_string(k.label);
            else if constexpr (std::is_same_v<K, ek::EQUALITYDEC>) return "Q" + std::to_string(k.label);
            else return std::string("?");
        }, r.kind);
        s += ":";
        for (int32_t l : r.labels) s += std::to_string(l) + ",";
        s += ";";
    }
    return s;
}

TEST(SanityReports, EveryOccurrenceOutsideTheSchemeIsOneError) {
    Reports r;
    const LabelSet outer = LabelSet::singleton(3);
    // 'a1 -> 'a1, monomorphic: two errors, each with the labels of its way.
    EXPECT_EQ(summary(reportError(arrow(dep(var(1), 7), var(1)), {}, {}, outer, r.reporter)), "I:3,7,;I:3,;");
    EXPECT_EQ(summary(reportError(arrow(var(1), var(1)), {1}, {}, outer, r.reporter)), "");
    // Explicit variables by name; sequence wrappers add their labels,
    // constructor wrappers do not.
    ItyP t = app(seqDep(seq({etv("'a", 11), etv("'b", 12)}), 8), conDep(name("*"), 9));
    EXPECT_EQ(summary(reportError(t, {}, {"'a"}, outer, r.reporter)), "E12:3,8,;");
    EXPECT_THROW(reportError(app(seqVar(4), name("List")), {}, {}, outer, r.reporter), Impossible);
    // Each report took the next slice number and was printed at once.
    EXPECT_EQ(r.state.sliceCounter, 4);
    EXPECT_EQ(r.console.text().substr(0, 8), "[ERROR]\n");
}

TEST(SanityReports, BindingsOfTheSolvedEnvironment) {
    Reports r;
    Scheme generalised = poly(bound({1}, {"'x"}, {}), arrow(var(1), etv("'x")));
    EnvP tyc = envApp(envDep(5, bin(Origin::USERCODE, BindVid{"m", mono(9, {6})})),
                      envApp(bin(Origin::USERCODE, BindVid{"p", generalised}),
                             envApp(env(EnvMrk{1}), bin(Origin::USERCODE, BindAtm{"h", mono(10)}))));
    EXPECT_EQ(summary(reportEnvEtyvars(solvedWith(tyc), r.reporter)), "I:5,6,;I:;");
    EXPECT_THROW(reportEnvEtyvars(solvedWith(env(EnvVar{3})), r.reporter), Impossible);
    EXPECT_THROW(reportEnvEtyvars(solvedWith(env(EnvTof{"x"})), r.reporter), Impossible);
}

TEST(SanityReports, EqualityDecidersLargestLabelFirstImplicitBeforeExplicit) {
    Reports r;
    UniEnv u = solvedWith(env(EnvNul{}));
    u.run->labTypes[10] = {1, 10};
    u.run->labTypes[20] = {2, 20};
    u.run->labTypes[30] = {4, 30};
    u.run->uni.tyvarSubst[2] = arrow(dep(var(3), 21), etv("'b", 22));
    u.run->uni.tyvarSubst[4] = base("Int");
    EXPECT_EQ(summary(reportEqdErrors(u, r.reporter)), "Q20:20,21,;Q20:20,;Q10:10,;");
}

}  // namespace
