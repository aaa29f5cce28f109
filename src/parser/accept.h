// Acceptance of one parsed file: forcing its deferred value (first phase)
// and building its labelled tree (second phase).
#pragma once
#include <exception>
#include <optional>

#include "grammar/action_context.h"
#include "grammar/values.h"
#include "parser/semval.h"
#include "parser/tree_builder.h"
#include "syntax/term.h"

namespace qx {

class EarlyBuild;

// First phase of the header: none for the empty alternative, else the
// header with its names forced (the first name, then the second). Takes no
// label, computes no region.
std::optional<HeaderValue> forceSpecHeader(const RuleThunk& specopt);

// Forces and builds one file's nodes in order: the header, each
// declaration (forced, then built, before the next one is forced), the main
// expression. The outcome is that of forcing the whole file first: a
// forcing failure wins over any build failure before it and leaves the node
// and binder counters as they were at the start of the file (made at that
// start); after a build failure the rest is only forced. finish() then
// raises the failure that won, or makes the FILE_F and PROG_P nodes.
class FileBuild {
public:
    explicit FileBuild(TreeBuilder& builders);

    // `specopt`: the value of the header (rule 1 to 6).
    void header(const RuleThunk& specopt);
    // The header of `file`, a value of rule 0.
    void fileHeader(const RuleThunk& file);
    // `link`: a value of rule 10, whose first position is the declaration;
    // returns its fourth, the rest of the chain.
    ThunkP declaration(const RuleThunk& link);
    // A declaration's own value.
    void declaration(const ThunkP& dec);
    // `decs`: a value of rule 8 or 9.
    void main(const RuleThunk& decs);
    // A declaration chain of no known rule: a failure of forcing.
    void badChain(int rule);
    // A forcing failure came: nothing more is forced.
    bool failed() const { return mode_ == Mode::Failed; }
    // The counters back to the file's start (a parse that failed before
    // acceptance has forced nothing).
    void resetCounters();
    TermP finish();

private:
    template <class Force>
    auto forced(Force&& f) -> std::optional<decltype(f())>;
    template <class Build>
    void build(Build&& b);
    template <class Specopt>
    void headerFrom(Specopt&& specopt);

    enum class Mode { Building, Forcing, Failed };
    TreeBuilder& builders_;
    const int32_t firstLabel_, firstBinder_;
    Mode mode_ = Mode::Building;
    std::exception_ptr failure_;  // the build failure (Forcing) or the forcing failure (Failed)
    TermList nodes_;
};

// The tree of one accepted file: a PROG_P node holding the file's FILE_F
// node (value: the current file name; children: DEC_SPEC, then the
// declarations, then DEC_MAIN, each when present). `fileValue` is the value
// of rule 0; any other rule raises lr::ParseInternal. Each declaration is
// forced and then built before the next one is forced, so that a long file
// never holds all its first-phase values at once; the header takes the
// file's first labels and PROG_P the last. Catches nothing: every failure
// of forcing or building reaches the caller, which then represents the file
// by its error tree.
TermP acceptFile(const RuleThunk& fileValue, TreeBuilder& builders);
// The same for the sole holder of the value: each deferred value is released
// once forced.
TermP acceptFile(ThunkP fileValue, TreeBuilder& builders);
// The same after a parse with `early` (null: acceptFile above): the header
// and the declarations it built while the parse went on come first, and
// the chain holds only the declarations after them.
TermP acceptFile(ThunkP fileValue, TreeBuilder& builders, EarlyBuild* early);

// Building a file changes the fixity scopes (top-level "infix"/"infixr"
// declarations and operator definitions; a builder that fails inside a
// let/letrec/where leaves its scope open). A file that is replaced by its
// error tree (a failure, a recorded syntax error or an infix error) must
// leave the scopes as they were before it. Usage by the parse driver:
//
//     FixityRollback rollback(cells);       // before acceptFile
//     TermP tree = acceptFile(value, builders);  // a failure restores on unwind
//     if (file keeps its own tree) rollback.keep();
//     // otherwise the destructor restores the scopes
//
// FixityEnv is copyable, so a plain copy of cells.fixityScopes taken before
// the file and assigned back does the same.
class FixityRollback {
public:
    explicit FixityRollback(ActionContext& cells) : cells_(cells), saved_(cells.fixityScopes) {}
    ~FixityRollback() {
        if (!kept_) cells_.fixityScopes = std::move(saved_);
    }
    FixityRollback(const FixityRollback&) = delete;
    FixityRollback& operator=(const FixityRollback&) = delete;

    // The file's tree is used: its fixity changes stay.
    void keep() { kept_ = true; }
    // Put the scopes back now (idempotent; the destructor then does nothing).
    void restore() {
        if (!kept_) cells_.fixityScopes = std::move(saved_);
        kept_ = true;
    }

private:
    ActionContext& cells_;
    FixityEnv saved_;
    bool kept_ = false;
};

}  // namespace qx
