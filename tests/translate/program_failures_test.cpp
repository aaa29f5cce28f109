// Malformed trees met by the program translation and by the message-header
// declarations: what is printed before each failure, and the failure.
#include <gtest/gtest.h>

#include "constraints/env.h"
#include "translate/headers.h"
#include "translate/program.h"
#include "unit_helpers.h"

using namespace qx;
using namespace qx::test;

namespace {

// Both texts are kept because a failure may print a node first or print nothing, and the tests
// tell these apart.
struct Result {
    std::string text;     // KIND "message", or "" when nothing failed
    std::string printed;  // on the output stream before it
};

// The program's conversion over an empty constraint environment.
Result convertTree(const TermP& program) {
    HandContext h;
    // The object context is built on h.ctx, so h has to be declared first and outlive it.
    tr::LibraryObjectContext lc{h.ctx};
    Result f;
    runWithLargeStack([&] {
        // The exception is caught inside the function that runs on the large stack and leaves it
        // only as text. A conversion that succeeds leaves the text empty.
        try {
            SolverSettings settings = makeSolverSettings();
            ConstraintCounters counters;
            tr::ProgramConversion conv{lc, h.cells, settings, counters};
            tr::toZarvoProgram(conv, program, envNul(), false, "", "p.vrx");
        } catch (const std::exception& e) {
            f.text = failureText(e);
        }
        return 0;
    });
    // The output is read after the run whether or not it failed, so it includes what was printed
    // before the exception.
    f.printed = h.out.str();
    return f;
}

// One header declaration's objects, made without a solver result: types
// come from `typed` (node, type) pairs.
Result declareHeaders(HandContext& h, const TermList& atoms,
                       const std::vector<std::pair<TermP, ItyP>>& typed = {}) {
    // The types have to be recorded before the declaration is converted. A header without one
    // fails with a message of its own, which the last case of MalformedHeaderNodes provokes by
    // passing no pair.
    for (const auto& [node, type] : typed) h.typeOf(node, type);
    tr::LibraryObjectContext lc{h.ctx};
    tr::DeclaredHeaders declared;
    Result f;
    runWithLargeStack([&] {
        try {
            tr::headerDeclaration(lc, atoms, declared);
        } catch (const std::exception& e) {
            f.text = failureText(e);
        }
        return 0;
    });
    // Callers use one context for many cases and compare with the text of the current case alone,
    // so this reading must not include what earlier calls printed.
    f.printed = h.printed();
    return f;
}

// The failure texts have the kind first and then the message in quotes. Most of the shape errors
// below share this one, so the dumped node is what tells them apart.
const std::string kWrongFormat = "Impossible \"wrong term format\"";
const std::string kNotIdentifier = "Impossible \"term is not an identifier\"";

}  // namespace

TEST(ProgramFailures, MalformedProgramsAreDumpedOrRefused) {
    Trees t;
    // A function rather than one shared node, so that each binding gets a body node of its own.
    auto body = [&] { return t.node(EXP_ATEXP, {t.node(ATEXP_SCON, {t.node(SCON_INT, {}, "1")})}); };
    TermP let2 = t.node(DEC_LET, {t.bindDec("x", {}, body()), t.bindDec("y", {}, body())});
    TermP infix = t.node(DEC_INFIX, {t.vid("+")}, "6");
    // A well-formed value declaration. It becomes malformed only by its place, directly under the
    // program where a file is expected, just as notProgram below is a proper file used as the
    // root.
    TermP notFile = t.node(DEC_LET, {t.bindDec("x", {}, body())});
    TermP notProgram = t.file({});
    struct Case {
        const char* what;
        TermP program;
        std::string failure;
        std::string printed;  // the dumped node's text, or ""
    };
    // The dump is of the offending node and not of the whole tree: for the operator declaration it
    // is the infix node, two levels below the root. A header with too many names gives the same
    // failure but dumps nothing.
    const std::vector<Case> cases{
        {"root that is not a program", notProgram, kWrongFormat, toString_term(notProgram)},
        {"child of the root that is not a file", t.prog({notFile}), kWrongFormat, toString_term(notFile)},
        {"operator declaration", t.prog({t.file({infix})}), kWrongFormat, toString_term(infix)},
        {"value declaration of two bindings", t.prog({t.file({let2})}), kWrongFormat, toString_term(let2)},
        {"header of three names", t.prog({t.file({t.node(DEC_SPEC, {t.vid("S"), t.vid("p_"), t.vid("q_")})})}),
         kWrongFormat, ""},
        {"header name that is not an identifier",
         t.prog({t.file({t.node(DEC_SPEC, {t.var("S"), t.vid("p_")})})}), kNotIdentifier, ""},
        {"unparsable declaration", t.prog({t.file({t.node(DEC_PARSE)})}), "Impossible \"term is not parsable\"", ""},
        {"recursive declaration left", t.prog({t.file({t.letrec(t.bindDec("f", {}, body()))})}),
         "Impossible \"this term should have been transformed\"", ""},
        {"value binding with parameters left",
         t.prog({t.file({t.let(t.bindDec("f", {t.pvar("x")}, body()))})}),
         "Impossible \"this term should have been transformed\"", ""},
    };
    for (const Case& c : cases) {
        // Each case gets a new context from convertTree, so no case can be affected by the failure
        // of another.
        Result f = convertTree(c.program);
        EXPECT_EQ(f.text, c.failure) << c.what;
        EXPECT_EQ(f.printed, c.printed) << c.what;
    }
    // A header that is not the first declaration has no effect.
    EXPECT_EQ(convertTree(t.prog({t.file({t.cons("c"), t.node(DEC_SPEC, {t.vid("S"), t.vid("p_")})})})).text, "");
}

TEST(ProgramFailures, MalformedHeaderNodes) {
    HandContext h;
    Trees& t = h.t;
    auto atoms = [&] { return h.atoms("a"); };
    auto elements = [&](TermList es) { return t.node(ATOMELTS_ELTS, std::move(es)); };
    // Everything but the element list is well formed here, so a failure in a case built with it
    // comes from the list.
    auto general = [&](TermP list) { return t.node(TATOM_G, {atoms(), t.typeInt(), std::move(list)}, "internal"); };

    // The type, the third child, is left out. The node below errs in the other direction, with a
    // second element list as its fourth child.
    TermP twoChildren = t.node(TATOM_C, {t.vid("hc"), atoms()}, "input");
    TermP longG = t.node(TATOM_G, {atoms(), t.typeInt(), elements({}), elements({})}, "internal");
    // This node and badList have the same shape but stand in different places, one as a header and
    // one as an element list. As separate nodes they can be dumped and compared separately.
    TermP notTyped = t.node(ATOMELT_BASE, {t.vid("b")});
    TermP badList = t.node(ATOMELT_BASE, {t.vid("b")});
    // The two kinds of base element differ in their number of children: the located one needs more
    // than the name, and the plain one takes nothing else. Each is given the count that suits the
    // other.
    TermP baseL1 = t.node(ATOMELT_BASEL, {t.vid("b")});
    TermP base2 = t.node(ATOMELT_BASE, {t.vid("b"), t.var("l")});
    TermP empty = t.node(ATOMELT_MSG, {});
    struct Case {
        const char* what;
        TermP atom;
        std::string failure;
        TermP dumped;  // null: nothing printed
        // Cases have a recorded type unless they say otherwise. Only the last one turns it off, so
        // that the missing type is the sole reason for its failure.
        bool typed = true;
    };
    const std::vector<Case> cases{
        {"constant header of two children", twoChildren, kWrongFormat, twoChildren},
        {"element header of four children", longG, kWrongFormat, longG},
        {"element in place of a header", notTyped, kWrongFormat, notTyped},
        {"header name that is not an identifier", t.node(TATOM_C, {t.var("hc"), atoms(), t.typeInt()}, "input"),
         kNotIdentifier, nullptr},
        {"atoms node of another kind", t.node(TATOM_C, {t.vid("hc"), t.node(ATOMS_LIST), t.typeInt()}, "input"),
         "Impossible \"\"", nullptr},
        {"header without a recorded type", general(elements({})),
         "Impossible \"We should have generated a type for this message\"", nullptr, false},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<TermP, ItyP>> typed;
        // The type is attached to the header node itself. Int will do, as these cases are meant to
        // fail on the shape of the tree.
        if (c.typed) typed.push_back({c.atom, tInt()});
        Result f = declareHeaders(h, {c.atom}, typed);
        EXPECT_EQ(f.text, c.failure) << c.what;
        EXPECT_EQ(f.printed, c.dumped ? toString_term(c.dumped) : "") << c.what;
    }

    // Element lists and elements: the offending node is printed.
    struct ElementCase {
        const char* what;
        TermP list;
        TermP dumped;
        // The wrong format is the usual outcome for elements, so only the case with a bad name
        // states another failure. That case also dumps nothing.
        std::string failure = kWrongFormat;
    };
    const std::vector<ElementCase> elementCases{
        {"element list of another kind", badList, badList},
        {"located base element with one child", elements({baseL1}), baseL1},
        {"base element with two children", elements({base2}), base2},
        {"element without children", elements({empty}), empty},
        {"element name that is not an identifier", elements({t.node(ATOMELT_MSG, {t.var("m")})}), nullptr,
         kNotIdentifier},
    };
    for (const ElementCase& c : elementCases) {
        TermP atom = general(c.list);
        // The header is typed, so the missing-type failure cannot hide the one expected from the
        // elements.
        Result f = declareHeaders(h, {atom}, {{atom, tInt()}});
        EXPECT_EQ(f.text, c.failure) << c.what;
        EXPECT_EQ(f.printed, c.dumped ? toString_term(c.dumped) : "") << c.what;
    }
}

TEST(ProgramFailures, UnboundDefinitionsPrintTheirDiagnosticLine) {
    // Without a solver result no definition has a type: the line names the
    // call site, the binder text, the object name and the look-up name.
    HandContext h;
    // The tree is well formed and its type is recorded, so the conversion gets as far as looking
    // up the definition's own type, which is the step meant to fail.
    TermP constant = h.t.node(TATOM_C, {h.t.vid("hc"), h.atoms("a"), h.t.typeInt()}, "input");
    Result c = declareHeaders(h, {constant}, {{constant, tInt()}});
    EXPECT_EQ(c.text, "Impossible \"Couldn't find hc's environment\"");
    // The site code is 6 and the binder text is the header's own value, input. The object and
    // look-up names are both hc.
    EXPECT_EQ(c.printed, ":6:input:hc:hc");

    TermP general = h.t.node(
        TATOM_G,
        {h.atoms("a"), h.t.typeInt(),
         h.t.node(ATOMELTS_ELTS, {h.t.node(ATOMELT_BASE, {h.t.vid("b")}), h.t.node(ATOMELT_MSG, {h.t.vid("m")})})},
        "internal");
    Result g = declareHeaders(h, {general}, {{general, tInt()}});
    // The last element is made first.
    EXPECT_EQ(g.text, "Impossible \"Couldn't find m's environment\"");
    // The binder text is empty here, hence the two colons in a row after site code 3.
    EXPECT_EQ(g.printed, ":3::m:m");
}
