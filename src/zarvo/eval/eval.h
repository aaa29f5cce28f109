// The term evaluator of the interactive session.
//
// Eval reduces a term at its head under a step budget: it evaluates the
// principal subterms its operator demands, contracts the redex and goes on
// with the result, until a value, a term no rule reduces, or the end of the
// budget. Operators without a rule of their own are looked up as
// definitions, first in the evaluation library (a chain of !library nodes),
// then in the definition map. Pieces placed into a body carry the library
// in which they are to be evaluated inside a wrapper !library(t; L).
//
// Every reduction step is guarded: a failure anywhere inside the evaluation
// that follows from a step brings that step's term back unreduced. The
// evaluator keeps its pending steps on a heap stack, never on the C++
// stack, and a step whose only remaining work is its continuation gives its
// place to that continuation, so long tail-recursive evaluations run in
// constant memory. Nesting beyond the context's limits (on the steps still
// in force, also those given up for their continuation, and on the frames
// kept) ends the whole evaluation with EvalTooDeep; no guard catches that,
// nor running out of memory.
#pragma once
#include <cstdint>
#include <ostream>

#include "base/failures.h"
#include "zarvo/library/definition_map.h"
#include "zarvo/terms/term.h"

namespace qx::zarvo {

// The default limits of one evaluation. A step that has given its place to
// its continuation costs no memory but still counts as nested: up to
// kEvalMaxDepth of them (a session's definition that unfolds to itself,
// letrec f x = f x, fails after that many steps, in about five seconds).
// Steps that wait for a principal subterm, and full evaluations waiting for
// a subterm, keep a frame: up to kEvalMaxFrames of them, each with what it
// keeps alive about 1.4 KB in a session's runaway evaluation (letrec f x =
// 1 + f x), so about 1.5 GB at most.
constexpr uint32_t kEvalMaxDepth = uint32_t(1) << 22;
constexpr uint32_t kEvalMaxFrames = uint32_t(1) << 20;

// Built once and shared by every evaluation.
struct EvalContext {
    zarvo_term axiom;       // axiom(): the argument of the boolean answers
    zarvo_term conditions;  // !condition_cons(): rebuilt abstractions' first subterm
    std::ostream* out;      // the diagnostic of a malformed library node
    uint32_t maxDepth = kEvalMaxDepth;
    uint32_t maxFrames = kEvalMaxFrames;
};

// A context with fresh axiom() and !condition_cons() terms.
EvalContext makeEvalContext(std::ostream& out);

// The library and the definition map (never null; the caller keeps it).
struct EvalEnv {
    zarvo_term library;
    const definitionMap* definitions;
};

struct EvalResult {
    EvalEnv env;     // its library is the one in which term was produced
    int32_t budget;  // what is left
    zarvo_term term;
};

// A term with fewer subterms than its operator's principal count.
struct Subscript : Failure {
    const char* what() const noexcept override { return "Subscript"; }
};

// A "!library" node without subterms where its first one is needed.
struct EmptyListFailure : Failure {
    const char* what() const noexcept override { return "Empty"; }
};

// The evaluation nested deeper than the context's limit.
struct EvalTooDeep : Fail {
    EvalTooDeep() : Fail("evaluation too deep") {}
};

// A budget of 0 allows no step; -1 allows 2147483647. Fails only with the
// failures of its own principal step (Subscript, Fail "EvalList") and with
// EvalTooDeep or std::bad_alloc.
EvalResult Eval(const EvalEnv& env, int32_t budget, const zarvo_term& term, const EvalContext& ctx);

// Evaluates the principal subterms of a canonical form (pair, cons, inl,
// equal, function ...) with Eval and then with EvalAll, left to right, the
// budget threaded through; never the term itself. Returns the env given.
EvalResult EvalAll(const EvalEnv& env, int32_t budget, const zarvo_term& term, const EvalContext& ctx);

}  // namespace qx::zarvo
