// Acceptance of one file: the header is forced and built, then each
// declaration in turn, then the main expression, so the header takes the
// file's first labels and the program node the last.
#include "parser/accept.h"

#include "base/failures.h"
#include "parser/actions/force.h"
#include "parser/early_build.h"
#include "parser/parse_failures.h"

namespace qx {

namespace {

// Grammar rules of the top level.
enum : int16_t {
    kFile = 0,
    kNoHeader = 1,
    kSpecClosed = HeaderValue::kClosed,
    kSpecSingle = HeaderValue::kSingle,
    kSpecPaired = HeaderValue::kPaired,
    kDecsEmpty = 7,
    kDecsMainClosed = 8,
    kDecsMain = 9,
    kDecsDec = 10,
};

}  // namespace

std::optional<HeaderValue> forceSpecHeader(const RuleThunk& t) {
    if (t.rule == kNoHeader) return std::nullopt;
    // The code below tests only for the single and closed forms, so this check is what keeps a
    // foreign rule from being read as the five-position paired form.
    if (t.rule < kSpecClosed || t.rule > kSpecPaired)
        throw Impossible("specification header of rule " + std::to_string(t.rule));
    HeaderValue h;
    h.form = t.rule;
    h.specLeft = t.left(1);
    h.specRight = t.right(1);
    h.a = forceVid(t.child(2));
    h.aLeft = t.left(2);
    if (t.rule == kSpecSingle) return h;
    h.aRight = t.right(2);
    if (t.rule == kSpecClosed) {
        h.semicolonLeft = t.left(3);
        return h;
    }
    h.lparenLeft = t.left(3);
    h.lparenRight = t.right(3);
    h.b = forceVid(t.child(4));
    h.bLeft = t.left(4);
    h.bRight = t.right(4);
    h.rparenLeft = t.left(5);
    return h;
}

FileBuild::FileBuild(TreeBuilder& builders)
    : builders_(builders),
      firstLabel_(builders.counters().label.peek()),
      firstBinder_(builders.counters().binder.peek()) {}

void FileBuild::resetCounters() {
    builders_.counters().label.reset(firstLabel_);
    builders_.counters().binder.reset(firstBinder_);
}

// Runs one forcing step, or skips it once such a step has failed. An empty result means failure,
// and the caller must then build nothing. The stored exception replaces any earlier build failure,
// so finish() raises the forcing one.
template <class Force>
auto FileBuild::forced(Force&& f) -> std::optional<decltype(f())> {
    if (mode_ == Mode::Failed) return std::nullopt;
    try {
        return f();
    } catch (...) {
        // Nodes built so far have already taken labels and binders, so both counters go back: a
        // file that began at label 40 and had reached 55 leaves the counter at 40.
        resetCounters();
        failure_ = std::current_exception();
        mode_ = Mode::Failed;
        nodes_.clear();
        return std::nullopt;
    }
}

// Runs only in Building mode, so just the first build failure is recorded. The counters stay where
// that build left them unless a later forcing failure resets them.
template <class Build>
void FileBuild::build(Build&& b) {
    if (mode_ != Mode::Building) return;
    try {
        nodes_.push_back(b());
    } catch (...) {
        failure_ = std::current_exception();
        mode_ = Mode::Forcing;
        nodes_.clear();
    }
}

template <class Specopt>
void FileBuild::headerFrom(Specopt&& specopt) {
    // The result is doubly optional: an empty outer level means forcing failed, an empty inner one
    // that the file has no header, and neither builds a node. Calling specopt() inside the lambda
    // puts a failure to fetch the child under forced() too.
    const auto h = forced([&] { return forceSpecHeader(specopt()); });
    if (h && *h) build([&] { return builders_.header(**h); });
}

void FileBuild::header(const RuleThunk& specopt) {
    headerFrom([&]() -> const RuleThunk& { return specopt; });
}

void FileBuild::fileHeader(const RuleThunk& file) {
    headerFrom([&]() -> const RuleThunk& { return file.child(1); });
}

ThunkP FileBuild::declaration(const RuleThunk& link) {
    const auto dec = forced([&] { return forceDec(link.child(1)); });
    ThunkP rest = link.childPtr(4);
    if (dec) build([&] { return builders_.declaration(**dec); });
    return rest;
}

void FileBuild::declaration(const ThunkP& dec) {
    const auto d = forced([&] { return forceDec(*dec); });
    if (d) build([&] { return builders_.declaration(**d); });
}

void FileBuild::main(const RuleThunk& decs) {
    const auto m =
        forced([&] { return MainValue{forceExp(decs.child(2)), decs.left(1), decs.left(2), decs.right(1)}; });
    if (m) build([&] { return builders_.main(*m); });
}

void FileBuild::badChain(int rule) {
    // Throwing inside forced() gives an unknown link the full effect of a forcing failure:
    // counters reset, nodes dropped, and precedence over an earlier build failure.
    forced([&]() -> int { throw Impossible("declaration chain of rule " + std::to_string(rule)); });
}

TermP FileBuild::finish() {
    if (failure_) std::rethrow_exception(failure_);
    return builders_.program(std::move(nodes_));
}

namespace {

// The nodes after the header: each declaration, then the main expression.
// As the chain's only holder, it releases each spent deferred value on the
// way.
TermP buildChain(ThunkP t, FileBuild& run) {
    // A build failure does not stop this loop, since failed() reports only forcing failures; the
    // remaining links are still forced because one of them may fail and take precedence.
    while (!run.failed()) {
        if (t->rule == kDecsEmpty) break;
        if (t->rule == kDecsMainClosed || t->rule == kDecsMain) {
            run.main(*t);
            break;
        }
        if (t->rule != kDecsDec) {
            run.badChain(t->rule);
            break;
        }
        // The rest must be held before t is overwritten, because the assignment may free the spent
        // link, which itself holds the rest.
        ThunkP rest = run.declaration(*t);
        t = std::move(rest);
    }
    t.reset();
    return run.finish();
}

}  // namespace

TermP acceptFile(ThunkP fileValue, TreeBuilder& builders) { return acceptFile(std::move(fileValue), builders, nullptr); }

TermP acceptFile(ThunkP fileValue, TreeBuilder& builders, EarlyBuild* early) {
    // Not a file: an inconsistency of the driver, reported as an unexpected
    // failure rather than as a dead branch of the tree builders.
    if (fileValue->rule != kFile) {
        if (early) early->abandon();
        throw lr::ParseInternal();
    }
    std::optional<FileBuild> own;
    FileBuild& run = early ? early->run() : own.emplace(builders);
    if (early && early->broken()) throw lr::ParseInternal();
    ThunkP decs = fileValue->childPtr(2);
    if (!early || !early->headerDone()) {
        run.fileHeader(*fileValue);
    } else {
        auto c = fileValue->captures();
        // The first capture must be the very header value that was built early, compared by
        // address; otherwise these declarations would be joined to the nodes of a different
        // header.
        if (c.empty() || c[0].child().get() != early->header()) throw lr::ParseInternal();
    }
    // decs already keeps the chain alive, and dropping the file value here lets buildChain free
    // the links as it passes them.
    fileValue.reset();
    return buildChain(std::move(decs), run);
}

TermP acceptFile(const RuleThunk& fileValue, TreeBuilder& builders) {
    if (fileValue.rule != kFile) throw lr::ParseInternal();
    FileBuild run(builders);
    run.fileHeader(fileValue);
    return buildChain(fileValue.childPtr(2), run);
}

}  // namespace qx
