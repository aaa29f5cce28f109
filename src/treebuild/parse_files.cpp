#include "treebuild/parse_files.h"

#include <optional>
#include <ostream>

#include "grammar/parse_error.h"
#include "lexer/scanner.h"
#include "parser/accept.h"
#include "parser/early_build.h"
#include "parser/failure_report.h"
#include "parser/merge.h"
#include "parser/parse_failures.h"
#include "parser/unparsed_tree.h"
#include "treebuild/build_ctx.h"
#include "treebuild/tree_builders.h"

namespace qx {

namespace {

constexpr int kFileNonterminal = 1;

// Where the input's lines end, as far as its scan got. An input without a
// scanner (tests) has no text.
struct InputLines {
    NewlineMap none;
    const ScannerState* scanner;
    LineEnds ends() const {
        if (!scanner) return LineEnds{none, Position{1, 1}};
        return LineEnds{scanner->newlineMap(), scanner->lastLineEnd()};
    }
};

// The tree of an accepted input. A file with recorded syntax errors is still
// built (its labels are spent) and then stands as the tree of those errors;
// should its build fail, the syntax errors still stand for it rather than
// the follow-on failure.
TermP acceptedTree(ThunkP fileValue, const std::string& name, ParseEnvironment& env, const LineEnds& ends,
                   FixityRollback& rollback, TreeBuilder& build, EarlyBuild* early) {
    TermP built;
    try {
        built = acceptFile(std::move(fileValue), build, early);
    } catch (...) {
        if (!env.syntaxErrorSeen) throw;
    }
    if (env.syntaxErrorSeen) {
        rollback.restore();
        return unparsedFileTree(env.syntaxErrors, ends, name, env.counters.label);
    }
    if (env.cells.infixErrorCell) {
        InfixError e = *env.cells.infixErrorCell;
        throw ParseError(std::move(e.message), std::move(e.regions));
    }
    rollback.keep();
    return built;
}

// Parses one opened input to its tree; every failure of the scan, the parse
// and the tree building goes to the per-input failure report.
TermP parseInput(const std::string& name, SourceInput& input, ParseEnvironment& env) {
    env.cells.currentFileName = name;
    env.cells.infixErrorCell.reset();
    env.counters.binder.reset(1);
    env.syntaxErrors.clear();
    env.syntaxErrorSeen = false;
    const SyntaxErrorCallback onError = makeRecordSyntaxError(env, name);
    InputLines lines{{}, input.scanner.get()};
    // An input replaced by its error tree leaves the fixity scopes as they
    // were before it.
    FixityRollback rollback(env.cells);
    BuildCtx ctx{env.counters, env.cells};
    TreeBuilders build(ctx);
    std::optional<EarlyBuild> early;
    if (env.buildWhileParsing) early.emplace(build, env.cells);
    try {
        ThunkP file;
        try {
            // Nothing but the parse may hold the head of the token stream, or
            // every token of the input would stay in memory.
            TokenStream head = std::move(input.first);
            TokenPair first = get(head);
            head.reset();
            LrEnv lrEnv{&env.cells, &onError, nullptr};
            lrEnv.early = early ? &*early : nullptr;
            Accepted accepted = lrParse(std::move(first), lrEnv);
            if (accepted.value.tag != kFileNonterminal || !accepted.value.thunk) throw lr::ParseInternal();
            // Held by nothing else, so that the tree build can release it as it goes.
            file = resolved(accepted.value.thunk);
        } catch (...) {
            // Not accepted: as if nothing had been built.
            if (early) early->abandon();
            throw;
        }
        return acceptedTree(std::move(file), name, env, lines.ends(), rollback, build, early ? &*early : nullptr);
    } catch (...) {
        rollback.restore();
        return reportParseFailure(std::current_exception(), name, env, lines.ends());
    }
}

}  // namespace

void recordSyntaxError(ParseEnvironment& env, const std::string& inputName, const std::string& text, Position left,
                       Position right) {
    env.syntaxErrors.push_back(makeSyntaxError(inputName, text, left, right));
    env.syntaxErrorSeen = true;
}

SyntaxErrorCallback makeRecordSyntaxError(ParseEnvironment& env, std::string inputName) {
    return [&env, name = std::move(inputName)](const std::string& text, Position l, Position r) {
        recordSyntaxError(env, name, text, l, r);
    };
}

TermP parseSourceFilesWith(const std::vector<std::string>& names, ParseEnvironment& env, const InputOpener& open) {
    std::vector<TermP> trees;
    trees.reserve(names.size());
    for (const std::string& name : names) {
        SourceInput input = open(name, env);
        TermP tree = parseInput(name, input, env);
        env.cells.currentFileName.clear();
        if (input.close) input.close();
        trees.push_back(std::move(tree));
    }
    return merge(trees, env.counters.label);
}

TermP parseSourceFiles(const std::vector<std::string>& names, ParseEnvironment& env) {
    return parseSourceFilesWith(names, env, openSourceInput);
}

}  // namespace qx
