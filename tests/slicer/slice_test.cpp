// Slices, coloured regions and error records, on parsed programs with
// hand-chosen label sets and on hand-built trees.
#include <gtest/gtest.h>

#include <functional>

#include "../syntax/tree_helpers.h"
#include "slicer/print/export.h"
#include "slicer/slice.h"
#include "slicer_helpers.h"

namespace qx {
namespace {

using test::CapturedOut;

const std::string kHole = "\xE2\x9F\xA8..\xE2\x9F\xA9";
const std::string kOpen = "\xE2\x9F\xA8..";
const std::string kClose = "..\xE2\x9F\xA9";

std::string text(const TermP& t) {
    CapturedOut out;
    return exportTerm(*t, out.stream());
}

// The first node, in pre-order, of the kind with the value.
TermP find(const TermP& root, uint8_t kind, const std::string& value = "") {
    std::function<TermP(const TermP&)> walk = [&](const TermP& t) -> TermP {
        if (t->kind == kind && (value.empty() || t->value == value)) return t;
        for (const TermP& c : t->children)
            if (TermP r = walk(c)) return r;
        return nullptr;
    };
    TermP r = walk(root);
    EXPECT_TRUE(r) << kindName(kind) << " " << value;
    return r;
}

LabelSet labelsOf(std::initializer_list<TermP> nodes) {
    std::vector<int32_t> v;
    for (const TermP& n : nodes) v.push_back(n->label);
    return LabelSet::fromLabels(v);
}

ErrorRecord errorOf(ErrorKind kind, LabelSet labels) {
    return ErrorRecord{0, nullptr, {}, std::move(kind), std::move(labels)};
}

// let y = f 1 ;; let z = g y ;;
class SliceOfProgram : public ::testing::Test {
protected:
    void SetUp() override {
        prog = test::parseText(dir, "p.vrx", "let y = f 1 ;;\nlet z = g y ;;\n");
        ASSERT_TRUE(prog);
        file = prog->children.at(0);
        dec1 = file->children.at(0);
        dec2 = file->children.at(1);
        app1 = find(dec1, EXP_APP);
        f = find(dec1, ID_VID, "f");
    }
    test::ScratchDir dir;
    TermP prog, file, dec1, dec2, app1, f;
};

TEST_F(SliceOfProgram, NoLabelOfTheProgramGivesOneEmptyHole) {
    TermP s = sliceTree(LabelSet::fromLabels({100000}), prog);
    EXPECT_EQ(s->kind, DOTS_D);
    EXPECT_EQ(s->label, 0);
    EXPECT_TRUE(s->children.empty());
    EXPECT_EQ(text(s), kHole);
    std::vector<FileRegions> r = programRegions(*prog, errorOf(ek::CIRCULARITY{}, {}));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].file, file->value);
    EXPECT_TRUE(r[0].regions.empty());
}

TEST_F(SliceOfProgram, KeptNodeKeepsOneHolePerChild) {
    TermP s = sliceTree(labelsOf({app1}), prog);
    // Below holes only the kept application stays; its two children are holes.
    EXPECT_EQ(text(s), kOpen + kHole + " " + kHole + kClose);
    ASSERT_EQ(s->children.size(), 1u);
    const TermP& app = s->children[0];
    EXPECT_EQ(app->label, app1->label);
    EXPECT_EQ(app->regions, app1->regions);
    EXPECT_EQ(app->parents, app1->parents);
    ASSERT_EQ(app->children.size(), 2u);
    for (const TermP& c : app->children) {
        EXPECT_EQ(c->kind, DOTS_D);
        EXPECT_TRUE(c->children.empty());
        EXPECT_TRUE(c->regions.empty());
    }
}

TEST_F(SliceOfProgram, HolesKeepTheirDeclarations) {
    // The file is outside the slice: its hole holds both declarations, and
    // stays whole inside the program's hole because it holds declarations.
    TermP s = sliceTree(labelsOf({dec1, dec2}), prog);
    EXPECT_EQ(text(s), kOpen + kOpen + "let " + kHole + "..let " + kHole + kClose + kClose);
    // A kept file takes the flattened list of its declarations.
    TermP k = sliceTree(labelsOf({file, dec2}), prog);
    EXPECT_EQ(text(k), kOpen + "let " + kHole + ";;\n" + kClose);
}

TEST_F(SliceOfProgram, HoleOverTwoKeptNodesHoldsThemSideBySide) {
    TermP g = find(dec2, ID_VID, "g");
    TermP s = sliceTree(labelsOf({f, g}), prog);
    EXPECT_EQ(text(s), kOpen + "f..g" + kClose);
}

TEST_F(SliceOfProgram, WholeKeptSubtreesAreShared) {
    std::vector<int32_t> all;
    std::function<void(const TermP&)> walk = [&](const TermP& t) {
        all.push_back(t->label);
        for (const TermP& c : t->children) walk(c);
    };
    walk(dec1);
    all.push_back(file->label);
    all.push_back(prog->label);
    TermP s = sliceTree(LabelSet::fromLabels(all), prog);
    EXPECT_EQ(text(s), "let y  = f 1;;\n\n");
    EXPECT_EQ(s->children.at(0)->children.at(0), dec1);  // the same node, not a copy
}

TEST_F(SliceOfProgram, RegionsByColour) {
    TermP bind1 = find(dec1, BIND_DEC);
    // A type constructor clash between the application (first) and f
    // (second); the binding is neither.
    ErrorRecord e = errorOf(ek::TYCONSCLASH{{"Int", app1->label}, {"Bool", f->label}},
                            labelsOf({bind1, app1, f, find(dec1, EXP_ATEXP), find(dec1, ATEXP_ID)}));
    std::vector<FileRegions> r = programRegions(*prog, e);
    ASSERT_EQ(r.size(), 1u);
    // The binding's parent is outside the slice, so the binding shows only its
    // own region; the application's parent is in it, so its parents region
    // follows its own, in colour 4.
    std::vector<ColouredRegion> want{{kColourOther, bind1->regions.at(0)},
                                     {kColourFirst, app1->regions.at(0)},
                                     {kColourOther, app1->parents.at(0)},
                                     {kColourSecond, f->regions.at(0)}};
    EXPECT_EQ(r[0].regions, want);
    // A free identifier: own regions in colour 1.
    ErrorRecord free = errorOf(ek::FREEID{"f"}, labelsOf({f}));
    EXPECT_EQ(programRegions(*prog, free)[0].regions,
              (std::vector<ColouredRegion>{{kColourFreeId, f->regions.at(0)}}));
}

TEST_F(SliceOfProgram, BuildErrorNumbersItsRecords) {
    Counter ids{1};
    ErrorRecord given{77, nullptr, {{{}, "ignored"}}, ek::FREEID{"f"}, labelsOf({f})};
    ErrorRecord a = buildError(prog, given, ids);
    ErrorRecord b = buildError(prog, given, ids);
    EXPECT_EQ(a.id, 1);
    EXPECT_EQ(b.id, 2);
    EXPECT_EQ(text(a.slice), kOpen + "f" + kClose);
    ASSERT_EQ(a.regions.size(), 1u);
    EXPECT_EQ(a.regions[0].file, file->value);
    EXPECT_EQ(a.kind, given.kind);
    EXPECT_EQ(a.labels, given.labels);
    // A tree that is not a program: no record and no number used.
    EXPECT_EQ(test::impossibleText([&] { buildError(file, given, ids); }), "wrong format");
    EXPECT_EQ(test::impossibleText([&] {
                  buildError(mk_term(PROG_P, 1, "", {}, {}, {dec1}), given, ids);
              }),
              "wrong format");
    EXPECT_EQ(ids.peek(), 3);
}

// ---- hand-built trees with chosen regions ----

Region reg(int l, int c1, int c2) { return Region{{l, c1}, {l, c2}}; }

TermP node(uint8_t kind, int32_t label, RegionList regions, RegionList parents, TermList ch = {}) {
    return mk_term(kind, label, "", std::move(regions), std::move(parents), std::move(ch));
}

TEST(SliceRegions, OwnThenParentsThenChildren) {
    TermP leaf = node(ID_VID, 3, {reg(1, 5, 5)}, {reg(1, 1, 9)});
    TermP dec = node(DEC_MAIN, 2, {reg(1, 1, 2), reg(2, 1, 2), reg(3, 1, 2)}, {reg(1, 5, 5)}, {leaf});
    TermP f1 = mk_term(FILE_F, 10, "a.vrx", {}, {}, {});
    TermP f2 = mk_term(FILE_F, 11, "b.vrx", {}, {}, {dec});
    TermP prog = mk_term(PROG_P, 12, "", {}, {}, {f1, f2});
    ErrorRecord e = errorOf(ek::CIRCULARITY{}, LabelSet::fromLabels({2, 3, 10, 11, 12}));
    std::vector<FileRegions> r = programRegions(*prog, e);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].file, "a.vrx");
    EXPECT_TRUE(r[0].regions.empty());
    EXPECT_EQ(r[1].file, "b.vrx");
    // The region (1.5,1.5) is a parents region of the declaration and the
    // leaf's own region: it occurs twice.
    std::vector<ColouredRegion> want{{4, reg(1, 1, 2)}, {4, reg(2, 1, 2)}, {4, reg(3, 1, 2)},
                                     {4, reg(1, 5, 5)}, {4, reg(1, 5, 5)}, {4, reg(1, 1, 9)}};
    EXPECT_EQ(r[1].regions, want);
    // Without parents at the top.
    EXPECT_EQ(sliceRegions(false, *dec, e).size(), 5u);
}

TEST(SliceRegions, FirstEndpointWins) {
    TermP a = node(ID_VID, 5, {reg(1, 1, 1)}, {});
    TermP b = node(ID_VID, 6, {reg(1, 3, 3)}, {});
    TermP dec = node(DEC_IMPORT, 7, {}, {}, {a, b});
    LabelSet ls = LabelSet::fromLabels({5, 6, 7});
    auto colours = [&](ErrorKind k) {
        std::string s;
        for (const ColouredRegion& c : sliceRegions(true, *dec, errorOf(k, ls)))
            s += char('0' + c.colour);
        return s;
    };
    EXPECT_EQ(colours(ek::OVERLOADS{{{"Int", 5}}, {{"Int", 5}, {"Bool", 6}}}), "32");
    EXPECT_EQ(colours(ek::OVERLOAD{{"Int", 6}, {{"Bool", 5}, {"Real", 6}}}), "23");
    EXPECT_EQ(colours(ek::EQTYPE{5, 5}), "34");
    EXPECT_EQ(colours(ek::ETYVARCLASH{{"'a", 6}, {"Int", 5}}), "23");
    EXPECT_EQ(colours(ek::ARITYCLASH{{1, 5}, {2, 6}}), "32");
    EXPECT_EQ(colours(ek::CTYVARCLASH{{"'a", 9}, {"'b", 6}}), "42");
    EXPECT_EQ(colours(ek::FREEETYVAR{6}), "43");
    EXPECT_EQ(colours(ek::EQUALITYDEC{5, "r"}), "34");
    EXPECT_EQ(colours(ek::FREEATOMS{"a"}), "11");
    EXPECT_EQ(colours(ek::UNREBOUNDABLE{"x"}), "00");
    EXPECT_EQ(colours(ek::TOPOVERLOAD{}), "44");
    EXPECT_EQ(regionLetter(0), 'Y');
    EXPECT_EQ(regionLetter(1), 'Y');
    EXPECT_EQ(regionLetter(2), 'P');
    EXPECT_EQ(regionLetter(3), 'B');
    EXPECT_EQ(regionLetter(4), 'R');
}

TEST(Flatten, DissolvesHolesWithoutDeclarations) {
    test::Trees t;
    TermP x = t.var("x"), y = t.var("y");
    TermP d = t.node(DEC_MAIN, {x});
    TermP plain = mk_term(DOTS_D, 0, "", {}, {}, {x, y});
    TermP withDec = mk_term(DOTS_D, 0, "", {}, {}, {d});
    TermP empty = mk_term(DOTS_D, 0, "", {}, {}, {});
    TermList out = flatten({plain, withDec, empty, y});
    EXPECT_EQ(out, (TermList{x, y, withDec, y}));
}

// ---- labels of binders ----

EnvP bin() { return mkEnv(EnvBin{BindVid{"x", VMono{1, {}}}, Origin::USERCODE}); }

TEST(GetLabBind, ListsTheWrappersOfBinders) {
    EXPECT_EQ(getLabBind(mkEnvDep(bin(), 5)), (std::vector<int32_t>{5}));
    EXPECT_EQ(getLabBind(mkEnvDep(mkEnvDep(bin(), 7), 5)), (std::vector<int32_t>{7}));
    EXPECT_EQ(getLabBind(bin()), (std::vector<int32_t>{}));
    EXPECT_EQ(getLabBind(mkEnv(EnvApp{mkEnvDep(bin(), 3), mkEnvDep(bin(), 3)})),
              (std::vector<int32_t>{3, 3}));
    EXPECT_EQ(getLabBind(mkEnvDep(envNul(), 4)), (std::vector<int32_t>{}));
    // Through files, local parts, sets and generalisation points, in order.
    EnvP set = mkEnv(EnvSet{{mkEnvDep(bin(), 1), mkEnv(EnvPol{mkEnvDep(bin(), 2), PolKind::TOP})}});
    EnvP loc = mkEnv(EnvLoc{set, mkEnvDep(bin(), 3)});
    EXPECT_EQ(getLabBind(mkEnvDep(mkEnv(EnvFil{loc, 9}), 8)), (std::vector<int32_t>{1, 2, 3}));
    // Under a constraint only through an environment constraint.
    EXPECT_EQ(getLabBind(mkEnvDep(mkEnv(EnvCst{CsEnv{1, mkEnvDep(bin(), 6)}}), 5)),
              (std::vector<int32_t>{6}));
}

TEST(GetLabBind, LongChainsWithoutRecursion) {
    std::vector<EnvP> decs;
    for (int i = 1; i <= 200000; ++i) decs.push_back(mkEnvDep(bin(), i));
    std::vector<int32_t> labels = getLabBind(list2env(decs));
    ASSERT_EQ(labels.size(), 200000u);
    EXPECT_EQ(labels.front(), 1);
    EXPECT_EQ(labels.back(), 200000);
}

}  // namespace
}  // namespace qx
