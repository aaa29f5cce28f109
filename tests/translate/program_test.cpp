// Programs converted into their library objects by the real stages: the
// objects in order, object ids, the resets around a conversion and the
// failures of the walk.
#include <gtest/gtest.h>

#include "library_objects_helpers.h"
#include "translate/program.h"
#include "translate_helpers.h"
#include "unit_helpers.h"

using namespace qx;
using namespace qx::test;

namespace {

struct Converted {
    std::vector<std::string> objects;
    std::string failure;
    // Set only after a successful conversion, so a failed one leaves it false.
    bool streamUnset = false;
    std::string firstFailure;  // of the tree converted first, if any
};

// `first`, when given, is converted first in the same context, over an
// empty environment.
Converted convertParsed(Parsed p, const std::string& obid, const std::string& path, const TermP& first = nullptr) {
    // One run and one object context serve both conversions. Whatever the first leaves behind in
    // them is therefore there when the second starts.
    TranslationRun run;
    tr::LibraryObjectContext lc{run.ctx};
    Converted c;
    runWithLargeStack([&] {
        if (first) {
            // The first conversion has its own handler, so its failure is recorded and the second
            // still runs.
            try {
                SolverSettings settings = makeSolverSettings();
                ConstraintCounters counters;
                tr::ProgramConversion conv{lc, run.cells, settings, counters};
                tr::toZarvoProgram(conv, first, envNul(), false, "", "first.vrx");
            } catch (const std::exception& e) {
                c.firstFailure = failureText(e);
            }
        }
        try {
            ConstraintCounters counters;
            // Constraints are generated from the parsed tree, before simplification. The same
            // counters serve the initial environment, the generation and later the conversion, so
            // the numbering carries on through the stages.
            EnvP env = gen_decs(p.tree, std::nullopt, getImports(*p.tree), initialTypeEnv(counters), counters, run.out);
            // Simplification starts from the label count the parser reached, so it goes on from
            // the parser's labels.
            SimplifyContext sctx{run.cells, p.counters.label, run.out};
            TermP prog = simplify(sctx, p.tree);
            SolverSettings settings = makeSolverSettings();
            tr::ProgramConversion conv{lc, run.cells, settings, counters};
            c.objects = flat(tr::toZarvoProgram(conv, prog, env, false, obid, path));
            // After a conversion the context must hold no identifier stream and no used
            // identifiers. This is read at once, before anything else can draw a name.
            c.streamUnset = !run.cells.freshNames.idStream && run.cells.freshNames.usedIdentifiers.empty();
        } catch (const std::exception& e) {
            c.failure = failureText(e);
        }
        return 0;
    });
    return c;
}

// The path matters even for source given as text: without a specification header its last
// component names the header lists, so the default gives prog_headers.
Converted convert(const std::string& source, const std::string& obid = "", const std::string& path = "prog.vrx") {
    return convertParsed(parseSource(source), obid, path);
}

}  // namespace

TEST(ToZarvoProgram, ObjectsInProgramOrder) {
    // The object id 7 becomes a parameter of the defined term in both objects, but not of the
    // theorem's name. With an empty id, as below, the term has no such parameter.
    Converted a = convert("let x = 3;;", "7");
    EXPECT_EQ(a.objects, (std::vector<std::string>{
                             "{!abstraction:OPID}({!condition_cons:OPID}();{x:OPID,7:o}();{natural_number:OPID,3:n}())",
                             "{!theorem:OPID,x_wf:t}({member:OPID}({int:OPID}();{x:OPID,7:o}()))"}));
    EXPECT_TRUE(a.streamUnset);

    // A constant makes no objects of its own, so the two that come out belong to x. The reference
    // to c is a plain term.
    Converted b = convert("constant c : Int;; let x = c;;");
    EXPECT_EQ(b.objects, (std::vector<std::string>{
                             "{!abstraction:OPID}({!condition_cons:OPID}();{x:OPID}();{c:OPID}())",
                             "{!theorem:OPID,x_wf:t}({member:OPID}({int:OPID}();{x:OPID}()))"}));

    // A later definition refers to the earlier one by its instance term.
    Converted c = convert("let x = 1;; let y = x;;");
    // Each value definition gives an abstraction and a theorem, so y's abstraction is at index 2.
    ASSERT_EQ(c.objects.size(), 4u);
    EXPECT_EQ(c.objects[2], "{!abstraction:OPID}({!condition_cons:OPID}();{y:OPID}();{x:OPID}())");

    // Without declarations there are no header lists either; those appear only once a header has
    // been declared.
    EXPECT_EQ(convert("").objects, std::vector<std::string>{});
}

TEST(ToZarvoProgram, UntypableProgramsStopBeforeAnyDeclaration) {
    // The source parses but adds an integer to a boolean, so the failure arises when the
    // constraints are solved, before any objects are made.
    Converted u = convert("let x = 1 + true;;");
    EXPECT_EQ(u.failure, "Impossible \"the piece of code should be typable\"");
    EXPECT_TRUE(u.objects.empty());
}

TEST(ToZarvoProgram, AFailedConversionLeavesNothingForTheNext) {
    // The first conversion fails after its header has set a name prefix
    // and a constant has been counted.
    Trees t;
    // The order of the declarations matters: the operator declaration has to come last, so that
    // the prefix p_ and the count for c are already in place when it fails.
    TermP failing = t.prog(
        {t.file({t.node(DEC_SPEC, {t.vid("S"), t.vid("p_")}), t.cons("c"), t.node(DEC_INFIX, {t.vid("+")}, "6")})});
    // The second program defines c again, so leftovers would show. A kept prefix would give p_c,
    // and a kept count would ask for a second binder of c that its environment does not have.
    Converted c = convertParsed(parseSource("let c = true;;"), "", "prog.vrx", failing);
    EXPECT_EQ(c.firstFailure, "Impossible \"wrong term format\"");
    EXPECT_EQ(c.objects, (std::vector<std::string>{
                             "{!abstraction:OPID}({!condition_cons:OPID}();{c:OPID}();{btrue:OPID}())",
                             "{!theorem:OPID,c_wf:t}({member:OPID}({bool:OPID}();{c:OPID}()))"}));
}

TEST(ToZarvoProgram, HeaderDefinitionsAndHeaderLists) {
    const std::string a = "{cons:OPID}({token:OPID,a:t}();{nil:OPID}())";
    const std::string b = "{cons:OPID}({token:OPID,b:t}();{nil:OPID}())";
    const std::string cc = "{cons:OPID}({token:OPID,c:t}();{nil:OPID}())";
    // Lists are newest first; an input header is left out of the second.
    Converted c = convert("MSGS (ha : ``a``, Int) input (hb : ``b``, Bool);; MSGS (hc : ``c``, Int);;", "",
                          "dir/s.txt");
    ASSERT_EQ(c.failure, "");
    // Each of the three headers makes three objects, at 0, 3 and 6. The two header lists follow
    // with an abstraction and a theorem each, from index 9 to 12.
    ASSERT_EQ(c.objects.size(), 13u);
    EXPECT_EQ(c.objects[0],
              "{!abstraction:OPID}({!condition_cons:OPID}();{ha:OPID}();{base-headers-msg-val:OPID}(" + a +
                  ";{int:OPID}()))");
    EXPECT_EQ(c.objects[3],
              "{!abstraction:OPID}({!condition_cons:OPID}();{hb:OPID}();{base-headers-msg-val:OPID}(" + b +
                  ";{bool:OPID}()))");
    // The headers were declared in the order a, b, c, and the list reads c, b, a. The name s comes
    // from the path dir/s.txt.
    EXPECT_EQ(c.objects[9], "{!abstraction:OPID}({!condition_cons:OPID}();{s_headers:OPID}();{cons:OPID}(" + cc +
                                ";{cons:OPID}(" + b + ";{cons:OPID}(" + a + ";{nil:OPID}()))))");
    EXPECT_EQ(c.objects[10],
              "{!theorem:OPID,s_headers_wf:t}({member:OPID}({list:OPID}({name:OPID}());{s_headers:OPID}()))");
    // Header b belongs to the input declaration, so this list holds c and a only, still with the
    // newest first.
    EXPECT_EQ(c.objects[11], "{!abstraction:OPID}({!condition_cons:OPID}();{s_headers_no_inputs:OPID}();{cons:OPID}(" +
                                cc + ";{cons:OPID}(" + a + ";{nil:OPID}())))");
    EXPECT_EQ(c.objects[12], "{!theorem:OPID,s_headers_no_inputs_wf:t}({member:OPID}({list:OPID}({name:OPID}());"
                            "{s_headers_no_inputs:OPID}()))");
    EXPECT_TRUE(c.streamUnset);

    // Elements in source order; a token named z does not displace the variable z.
    Converted g = convert("specification S (p_);;\nMSGS (``z`` : Int, base b, send s, msg m);;", "7");
    ASSERT_EQ(g.failure, "");
    const std::string z = "{cons:OPID}({token:OPID,z:t}();{nil:OPID}())";
    std::vector<std::string> abstractions;
    // Only abstractions are kept, so the indices below do not depend on how many theorems each
    // element gets.
    for (const std::string& o : g.objects)
        if (o.rfind("{!abstraction", 0) == 0) abstractions.push_back(o);
    // Three come from the elements base, send and msg, and two from the header lists. The header's
    // type makes no object by itself.
    ASSERT_EQ(abstractions.size(), 5u);
    EXPECT_EQ(abstractions[0], "{!abstraction:OPID}({!condition_cons:OPID}();{p_b:OPID,7:o}();"
                               "{base-headers-msg-val:OPID}(" + z + ";{int:OPID}()))");
    // A send element takes a location l and a value z and pairs the location with the message. The
    // msg element after it takes z alone and gives the bare message.
    EXPECT_EQ(abstractions[1], "{!abstraction:OPID}({!condition_cons:OPID}();{p_s:OPID,7:o}();{lambda:OPID}("
                               "{bound_id:OPID,l:v}({lambda:OPID}({bound_id:OPID,z:v}({pair:OPID}({variable:OPID,l:v}();"
                               "{make-Msg:OPID}(" + z + ";{int:OPID}();{variable:OPID,z:v}())))))))");
    EXPECT_EQ(abstractions[2], "{!abstraction:OPID}({!condition_cons:OPID}();{p_m:OPID,7:o}();{lambda:OPID}("
                               "{bound_id:OPID,z:v}({make-Msg:OPID}(" + z + ";{int:OPID}();{variable:OPID,z:v}()))))");
    EXPECT_EQ(abstractions[3], "{!abstraction:OPID}({!condition_cons:OPID}();{p_S_headers:OPID,7:o}();{cons:OPID}(" +
                                   z + ";{nil:OPID}()))");
    EXPECT_NE(std::find(g.objects.begin(), g.objects.end(),
                        "{!theorem:OPID,p_S_headers_no_inputs_wf:t}({member:OPID}({list:OPID}({name:OPID}());"
                        "{p_S_headers_no_inputs:OPID,7:o}()))"),
              g.objects.end());

    // An empty declaration records nothing.
    EXPECT_EQ(convert("MSGS ;;").objects, std::vector<std::string>{});
}

TEST(ToZarvoProgram, MainGetsStandardDefinitionsAfterTheHeaderLists) {
    Converted c = convert("MSGS (``out`` : Loc * Msg, base ob);;\nmain ob;;", "", "m.vrx");
    ASSERT_EQ(c.failure, "");
    // This has to stop the test on failure, because stepping back ten places from the end of a
    // shorter vector would be undefined.
    ASSERT_GE(c.objects.size(), 10u);
    // The last ten objects are the four of the two header lists, at 0 to 3, and then three
    // standard definitions with an abstraction and a theorem each, at 4, 6 and 8.
    const std::vector<std::string> last(c.objects.end() - 10, c.objects.end());
    EXPECT_EQ(last[0].rfind("{!abstraction:OPID}({!condition_cons:OPID}();{m_headers:OPID}()", 0), 0u);
    // The two theorems checked in full below share this type, a function from event orderings over
    // messages to propositions.
    const std::string ft = "{function:OPID}({event-ordering+:OPID,i':l}({Message:OPID,i:l}());"
                           "{bound_id:OPID,:v}({prop:OPID,i':l}()))";
    // The definition refers to m_headers_no_inputs, which is why the header lists have to be made
    // before it.
    EXPECT_EQ(last[4], "{!abstraction:OPID}({!condition_cons:OPID}();{m_stdma:OPID,i:l}();{lambda:OPID}("
                       "{bound_id:OPID,eo:v}({std-ma:OPID,i:l}({variable:OPID,eo:v}();{ob:OPID}();"
                       "{m_headers_no_inputs:OPID}()))))");
    EXPECT_EQ(last[5], "{!theorem:OPID,m_stdma_wf:t}({member:OPID}(" + ft + ";{m_stdma:OPID,i:l}()))");
    // Finding the text at position 0 means the object starts with it, so only the name and level
    // are checked here and not the body.
    EXPECT_EQ(last[6].rfind("{!abstraction:OPID}({!condition_cons:OPID}();{m_message-constraint:OPID,i:l}()", 0), 0u);
    EXPECT_EQ(last[8], "{!abstraction:OPID}({!condition_cons:OPID}();{m_messages-delivered:OPID,i:l}();{lambda:OPID}("
                       "{bound_id:OPID,eo:v}({messages-delivered:OPID,i:l}({variable:OPID,eo:v}();{ob:OPID}()))))");
    EXPECT_EQ(last[9], "{!theorem:OPID,m_messages-delivered_wf:t}({member:OPID}(" + ft +
                           ";{m_messages-delivered:OPID,i:l}()))");
}

TEST(ToZarvoProgram, FilesCountTheirPatternBindersApart) {
    // The pattern declarations of both files carry the binder _new1 (the
    // numbering restarts per file): each value takes its own binding.
    Parsed p = parseSources({{"a.vrx", "let (a, b) = (1, true);;"}, {"b.vrx", "let (c, d) = (false, 2);;"}});
    ASSERT_TRUE(p.tree);
    ASSERT_EQ(p.tree->children.size(), 2u);
    // Both files must really carry the same generated binder, or the checks after the conversion
    // would prove nothing about telling them apart.
    for (const TermP& file : p.tree->children) {
        ASSERT_EQ(file->children.size(), 1u);
        EXPECT_EQ(file->children[0]->children.at(0)->value, "_new1");
    }
    // The parsed program is moved away here, so the checks on its tree have to come first.
    Converted c = convertParsed(std::move(p), "", "b.vrx");
    ASSERT_EQ(c.failure, "");
    // Each file makes six objects: two for the pair itself and two for each of its components. The
    // second file therefore starts at index 6.
    ASSERT_EQ(c.objects.size(), 12u);
    // The first pair is an integer and a boolean, the second a boolean and an integer. If the
    // second definition took the first _new1 binding, its theorem would have the components the
    // wrong way round.
    EXPECT_EQ(c.objects[1], "{!theorem:OPID,z_wf:t}({member:OPID}({product:OPID}({int:OPID}();{bound_id:OPID,:v}("
                            "{bool:OPID}()));{z:OPID}()))");
    // The pairs are named with fresh identifiers, z and then za, and not with the binder _new1.
    EXPECT_EQ(c.objects[6], "{!abstraction:OPID}({!condition_cons:OPID}();{za:OPID}();{pair:OPID}({bfalse:OPID}();"
                            "{natural_number:OPID,2:n}()))");
    EXPECT_EQ(c.objects[7], "{!theorem:OPID,za_wf:t}({member:OPID}({product:OPID}({bool:OPID}();{bound_id:OPID,:v}("
                            "{int:OPID}()));{za:OPID}()))");
    EXPECT_EQ(c.objects[11], "{!theorem:OPID,d_wf:t}({member:OPID}({int:OPID}();{d:OPID}()))");
}

TEST(ToZarvoProgram, ManyHeaderDeclarations) {
    // The number of declarations can vary, so the expected counts, indices and names are all
    // computed from n.
    const int n = sized(3000, 300);
    const std::string last = std::to_string(n - 1);
    std::string source;
    for (int i = 0; i < n; ++i) {
        const std::string k = std::to_string(i);
        source += "MSGS (``h" + k + "`` : Int, base b" + k + ");;\n";
    }
    Converted c = convert(source);
    ASSERT_EQ(c.failure, "");
    // Each base class has its definition, its theorem and its nlp theorem.
    ASSERT_EQ(c.objects.size(), size_t(3 * n + 4));
    // With three objects to each class, the last class starts at 3 * (n - 1), which is 897 for n =
    // 300.
    EXPECT_EQ(c.objects[3 * (n - 1)].rfind("{!abstraction:OPID}({!condition_cons:OPID}();{b" + last + ":OPID}()", 0),
              0u);
    // The text breaks off after the first header on purpose, since it is compared only as the
    // start of the list.
    const std::string newest = "{cons:OPID}({cons:OPID}({token:OPID,h" + last + ":t}();{nil:OPID}());";
    // The header list comes straight after the classes, at 3 * n, and must begin with the header
    // declared last.
    EXPECT_EQ(
        c.objects[3 * n].rfind("{!abstraction:OPID}({!condition_cons:OPID}();{prog_headers:OPID}();" + newest, 0),
        0u);
}
