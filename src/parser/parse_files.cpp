/*
 * Turns a list of named inputs into one program tree. Inputs are opened, parsed and closed one at
 * a time in the given order, and their trees are merged at the end. The shared environment is
 * re-primed before each parse, so one environment must not serve two parses at once.
 */
#include "parser/parse_files.h"

#include "parser/accept.h"
#include "parser/failure_report.h"
#include "parser/merge.h"
#include "parser/parse_failures.h"
#include "treebuild/build_ctx.h"

namespace qx {

namespace {

constexpr int kFileNonterminal = 1;

void appendPos(std::string& s, Position p) {
    s += std::to_string(p.line);
    s += '.';
    s += std::to_string(p.column);
}

// Parses one opened input to its tree; every failure of the scan, the parse
// and the tree building goes to the per-input failure report.
TermP parseInput(const std::string& name, const SpecInput& input, ParseEnvironment& env) {
    bool errorFlag = false;
    env.cells.currentFileName = name;
    env.cells.infixErrorCell.reset();
    // Binder numbers restart at 1 for each input, while the label counter is not reset here and
    // later supplies the labels for merging.
    env.counters.binder.reset(1);
    env.syntaxErrors.clear();
    const SyntaxErrorCallback onError = makeRecordSyntaxError(env, errorFlag, name);
    try {
        TokenPair first = get(input.first);
        Accepted accepted = lrParse(first, LrEnv{&env.cells, &onError, nullptr});
        // The accepted value is still deferred, so its tag and thunk are checked before acceptFile
        // runs it.
        if (accepted.value.tag != kFileNonterminal || !accepted.value.thunk) throw lr::ParseInternal();
        BuildCtx build{env.counters, env.cells};
        return acceptFile(*accepted.value.thunk, build);
    } catch (...) {
        return reportParseFailure(std::current_exception(), name, env);
    }
}

}  // namespace

SyntaxErrorCallback makeRecordSyntaxError(ParseEnvironment& env, bool& errorFlag, std::string inputName) {
    return [&env, &errorFlag, name = std::move(inputName)](const std::string& text, Position l, Position r) {
        std::string m = name;
        m += ':';
        appendPos(m, l);
        m += '-';
        appendPos(m, r);
        m += ": ";
        m += text;
        env.syntaxErrors.push_back(SyntaxError{RegionList{Region{l, r}}, std::move(m)});
        errorFlag = true;
    };
}

TermP parseSpecFilesWith(const std::vector<std::string>& names, ParseEnvironment& env, const InputOpener& open) {
    std::vector<TermP> trees;
    trees.reserve(names.size());
    for (const std::string& name : names) {
        SpecInput input = open(name, env);
        TermP tree = parseInput(name, input, env);
        env.cells.currentFileName.clear();
        // Closing waits until the tree is built, since the parse pulls tokens from the input as it
        // goes.
        if (input.close) input.close();
        trees.push_back(std::move(tree));
    }
    return merge(trees, env.counters.label);
}

TermP parseSpecFiles(const std::vector<std::string>& names, ParseEnvironment& env) {
    return parseSpecFilesWith(names, env, openSpecInput);
}

}  // namespace qx
