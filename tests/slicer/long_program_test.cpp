// Slices and reports of very long and very deep programs: lists are walked
// by loops, so the long program is sliced and reported on the test thread's
// own stack; only the printer recurses, on nesting depth.
#include <gtest/gtest.h>

#include "../common/test_sizes.h"
#include "base/bigstack.h"
#include "base/failures.h"
#include "slicer/lisp_slice.h"
#include "slicer/print/export.h"
#include "slicer/report.h"
#include "slicer/slice.h"
#include "slicer_helpers.h"

namespace qx {
namespace {

using test::CapturedOut;

TEST(LongProgram, HundredThousandDeclarations) {
    const int n = test::sized(100000, 10000);
    std::string text;
    for (int i = 0; i < n; ++i) text += "let v" + std::to_string(i) + " = f x ;;\n";
    test::ScratchDir dir;
    TermP prog = test::parseText(dir, "long.vrx", text);
    ASSERT_TRUE(prog);
    const TermList& decs = prog->children.at(0)->children;
    ASSERT_EQ(decs.size(), size_t(n));

    // The identifier x of every declaration: one hole holding them all.
    std::vector<int32_t> xs;
    for (const TermP& d : decs) {
        const TermP& app = d->children[0]->children[2];
        xs.push_back(app->children[1]->children[0]->label);
    }
    Counter ids{1};
    ErrorRecord r =
        buildError(prog, ErrorRecord{0, nullptr, {}, ek::FREEID{"x"}, LabelSet::fromLabels(xs)}, ids);
    ASSERT_EQ(r.slice->children.size(), size_t(n));
    ASSERT_EQ(r.regions.at(0).regions.size(), size_t(n));

    CapturedOut out;
    ReportState state{1, dir.file("long")};
    reportErrorRecord(5, r, prog, state, out.stream());
    std::string report = out.text();
    EXPECT_EQ(report.substr(0, 42), "[ERROR(5ms)]\nkind:  x is a free identifier");
    std::string file = test::readFile(dir.file("long-1.el"));
    EXPECT_TRUE(file == sliceFileText(r, out.stream()));
    EXPECT_EQ(file.substr(file.size() - 5), ")\n  )");

    // Every label: the whole program comes back, its declarations shared.
    std::vector<int32_t> all;
    std::vector<const Term*> stack{prog.get()};
    while (!stack.empty()) {
        const Term* t = stack.back();
        stack.pop_back();
        all.push_back(t->label);
        for (const TermP& c : t->children) stack.push_back(c.get());
    }
    TermP whole = sliceTree(LabelSet::fromLabels(all), prog);
    EXPECT_EQ(whole, prog);
    std::string printed;
    for (int i = 0; i < n; ++i) printed += "let v" + std::to_string(i) + "  = f x;;\n";
    // Compared as a whole: a diff of two texts this long would not end.
    EXPECT_TRUE(exportTerm(*whole, out.stream()) == printed + "\n");
}

TEST(LongProgram, DeepNesting) {
    const int depth = 50000;
    std::string text = "let v = " + std::string(depth, '(') + "x" + std::string(depth, ')') + " ;;\n";
    test::ScratchDir dir;
    TermP prog = test::parseText(dir, "deep.vrx", text);
    ASSERT_TRUE(prog);
    // The innermost identifier alone: slicing and regions take no recursion.
    const Term* t = prog.get();
    while (!t->children.empty()) t = t->children.back().get();
    ASSERT_EQ(t->value, "x");
    Counter ids{1};
    ErrorRecord r =
        buildError(prog, ErrorRecord{0, nullptr, {}, ek::FREEID{"x"}, LabelSet::singleton(t->label)}, ids);
    CapturedOut out;
    EXPECT_EQ(exportTerm(*r.slice, out.stream()), "\xE2\x9F\xA8..x..\xE2\x9F\xA9");
    // The whole deep tree prints on the work stack.
    std::string printed;
    runWithLargeStack([&] {
        printed = exportTerm(*prog, out.stream());
        return 0;
    });
    EXPECT_EQ(printed, "let v  = " + std::string(depth, '(') + "x" + std::string(depth, ')') + ";;\n\n");
}

}  // namespace
}  // namespace qx
