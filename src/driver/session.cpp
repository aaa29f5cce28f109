/*
 * Runs a prompt loop that answers each input line with a value and a type. The definitions and the
 * evaluation context are made once; each line then goes through a temporary file, the slicer and
 * the conversion. Of the resulting pairs of abstraction and theorem, the last is the one answered
 * and the earlier ones become the library it is evaluated in. A line's converted objects are local
 * to its call, and the specification file is checked again with every line.
 */
#include "driver/session.h"

#include <optional>
#include <vector>

#include "base/failures.h"
#include "base/messages.h"
#include "driver/convert.h"
#include "driver/slicer.h"
#include "platform/temp_file.h"
#include "zarvo/ascii/library_loader.h"
#include "zarvo/eval/eval.h"
#include "zarvo/eval/eval_values.h"
#include "zarvo/library/definition_map.h"
#include "zarvo/library/eval_library.h"

namespace qx {

namespace {

using zarvo::zarvo_term;

// Flushes each time, so that the prompt, which has no line feed, is out before the loop waits for
// input.
void say(OutStream& out, std::string_view text) {
    out.write(text);
    out.flush();
}

bool bindsNothing(const zarvo::zarvo_bterm& b) { return b.vars.empty(); }

// The statement of a well-formedness theorem.
const zarvo_term& wfStatement(const zarvo_term& w) {
    // The size tests stand before the indexed reads they guard.
    if (w.opname() != "!theorem" || w.params().size() != 1 || w.params()[0].kind != "t" ||
        w.bterms().size() != 1 || !bindsNothing(w.bterms()[0]))
        msg::destIwftheorem.raise();
    return w.bterms()[0].body;
}

// Answers one line, read with its line feed when it had one; the temporary
// file goes away on every path.
void answerLine(DriverContext& ctx, const RunConfig& config, const zarvo::definitionMap& library,
                const zarvo::EvalContext& evalContext, const std::string& line) {
    ctx.cells.terms.label.reset();
    // The input `1` with its line feed gives `let it = 1` and a blank line; the added line feed
    // ends the text of a last line that came without one.
    TempFile file("let it = " + line + "\n");
    // Every line is checked with a limit of 1 ms, whatever -t says.
    const SlicerResult checked = runSlicer(ctx.cells, ctx.out, true, false, std::nullopt, config.lib,
                                           {config.inputFile, file.name()}, TimeLimit::fromInt(1),
                                           config.allowSubtyping);
    // The sanity pass is on, so ok needs a program that is sane as well as typable.
    if (!checked.ok) {
        file.remove();
        say(ctx.out, "Untypable.\n");
        return;
    }
    const std::vector<zarvo_term> objects =
        convertCheckedProgram(ctx, checked.checkedTree, checked.env, config, file.name(), checked.solved);
    file.remove();
    const std::vector<zarvo::AbstractionPair> pairs = zarvo::pairAbsWf(zarvo::keepAbsWf(objects));
    // Both back() and rbegin() + 1 below need at least one pair.
    if (pairs.empty()) return;
    const zarvo::AbstractionPair& last = pairs.back();
    const zarvo::AbstractionSides sides = zarvo::dest_iabstraction(last.abstraction);
    // Pairs p, q, r give q, p here: the last is left out and the rest are in reverse order.
    const std::vector<zarvo::AbstractionPair> others(pairs.rbegin() + 1, pairs.rend());
    const zarvo::EvalEnv env{zarvo::terms2lib_rev(others), &library};
    const zarvo_term evaluated = zarvo::mk_zarvo_term("evalall", {}, {zarvo::zarvo_bterm{sides.rhs, {}}});
    const zarvo_term value = zarvo::strip_ilib(zarvo::Eval(env, -1, evaluated, evalContext).term);
    const zarvo_term& statement = wfStatement(last.theorem);
    // Where the last abstraction defines something other than `it`, a dash stands in for the value
    // and only the type is told.
    const std::string valueText = sides.lhs.opname() == "it" ? zarvo::toStringEvalValue(value, {}) : "-";
    if (valueText == "`???`") {
        say(ctx.out, "evaluation failed.\n");
        return;
    }
    say(ctx.out, valueText + " : " + sessionTypeText(statement) + "\n");
}

}  // namespace

// Peels one quantifier over a universe per round, naming its variable, until the membership is
// reached. Quantifiers over x and y around a member term name x 'a and y 'b, and the term's first
// operand is printed with those names.
std::string sessionTypeText(const zarvo_term& statement) {
    zarvo::displayNames names;
    std::string prefix = "'";
    char letter = 'a';
    const zarvo_term* t = &statement;
    for (;;) {
        const auto& bs = t->bterms();
        if ((t->opname() == "uall" || t->opname() == "all") && t->params().empty() && bs.size() == 2 &&
            bindsNothing(bs[0]) && bs[0].body.opname() == "universe" && bs[1].vars.size() == 1) {
            const std::string& x = bs[1].vars[0];
            // A variable name bound a second time keeps its first display name and uses up no
            // letter.
            if (!names.contains(x)) {
                // The prefix grows by one 'a' after every 26 names: the 26th is 'z, the 27th 'aa,
                // the 52nd 'az and the 53rd 'aaa.
                if (letter > 'z') {
                    prefix += 'a';
                    letter = 'a';
                }
                names.emplace(x, prefix + letter);
                ++letter;
            }
            t = &bs[1].body;
            continue;
        }
        if (t->opname() == "member" && t->params().empty() && bs.size() == 2 && bindsNothing(bs[0]) &&
            bindsNothing(bs[1]) && bs[1].body.opname() == "it")
            return zarvo::toStringEvalValue(bs[0].body, names);
        return "-";
    }
}

void runSession(DriverContext& ctx, const RunConfig& config) {
    say(ctx.out, "Loading library...\n");
    zarvo::definitionMap library;
    // Without a definitions file the map stays empty, and the evaluation has only the line's own
    // earlier definitions beside it.
    if (config.zarvoDefs) {
        OutStreamView out(ctx.out);
        library = zarvo::terms2map(zarvo::loadAsciiLibrary(false, out, false, *config.zarvoDefs));
    }
    OutStreamView evalOut(ctx.out);
    const zarvo::EvalContext evalContext = zarvo::makeEvalContext(evalOut);
    LineReader input(0);
    std::string line;
    for (;;) {
        say(ctx.out, "Quillex# ");
        // The comparison includes the line feed: a final `quit` without one is answered as an
        // expression, and the next read ends the loop.
        if (!input.next(line) || line == "quit\n") break;
        // Failures thrown while a line is answered are not caught here, so they end the session.
        answerLine(ctx, config, library, evalContext, line);
    }
    say(ctx.out, "\nend of session\n");
}

}  // namespace qx
