/*
 * Turns a caught exception into a console line plus a list of syntax errors, then into the tree
 * that stands for the input. The reporting function classifies first, prints second and builds the
 * tree last, reading the recorded errors, output stream and label counter from the shared
 * environment.
 */
#include "parser/failure_report.h"

#include <ostream>

#include "grammar/parse_error.h"
#include "lexer/lex_errors.h"
#include "lexer/source_input.h"
#include "parser/parse_failures.h"

namespace qx {

namespace {

// Joins file name and text with a bare colon, as in "a:unclosed comment at end of file", and keeps
// the failure's regions.
FailureReport lexical(const LexFailure& e, const char* text) {
    std::string m = e.fileName;
    m += ':';
    m += text;
    return {"Lex errors\n", {SyntaxError{e.regions, std::move(m)}}};
}

}  // namespace

FailureReport classifyParseFailure(std::exception_ptr failure, const std::string& inputName,
                                   const std::vector<SyntaxError>& recorded) {
    try {
        // Rethrowing lets the handlers select by dynamic type; the pointer must not be null.
        std::rethrow_exception(failure);
    } catch (const lr::ParseError&) {
        return {"ParseError(ML)\n", recorded};
    } catch (const Impossible& e) {
        return {"DeadBranch error\n", {SyntaxError{{}, e.message}}};
    } catch (const ParseError& e) {
        return {"ParseError(PD)\n", {SyntaxError{e.regions, e.message}}};
    } catch (const BadCharacter& e) {
        return lexical(e, "ignoring bad character");
    } catch (const UnclosedComment& e) {
        return lexical(e, "unclosed comment at end of file");
    } catch (const UnclosedString& e) {
        return lexical(e, "unclosed string at end of file");
    } catch (const ClosedComment& e) {
        return lexical(e, "unmatched closing comment");
    } catch (const BadAtomsClosing& e) {
        return lexical(e, "atom or atom list is badly closed");
    } catch (...) {
        // No regions are known here, so the message itself names the input.
        return {"Unknown error\n", {SyntaxError{{}, "an unexpected parsing error occurred in " + inputName}}};
    }
}

TermP reportParseFailure(std::exception_ptr failure, const std::string& inputName, ParseEnvironment& env,
                         const LineEnds& ends) {
    FailureReport r = classifyParseFailure(std::move(failure), inputName, env.syntaxErrors);
    env.out << r.consoleLine;
    // Flushing before the test makes a failed buffered write show in the stream state.
    env.out.flush();
    if (!env.out) reportInaccessibleInput(inputName, env.out);
    return unparsedFileTree(r.errors, ends, inputName, env.counters.label);
}

}  // namespace qx
