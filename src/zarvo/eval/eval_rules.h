// What the evaluator's machine and its rules share. Not for other users.
#pragma once
#include <climits>
#include <optional>
#include <unordered_map>
#include <vector>

#include "zarvo/eval/eval.h"

namespace qx::zarvo::evalrules {

// A principal subterm after evaluation, with the library it was produced in.
struct PrincipalValue {
    zarvo_term lib;
    zarvo_term value;
};

// How a rule ends.
struct Outcome {
    enum class Kind {
        Unreduced,  // the term with its principal subterms evaluated
        Value,      // term, with budget, produced in lib
        Continue,   // evaluate term in lib: a step counted from budget
        Switch,     // evaluate term in lib with the same budget
    };
    Kind kind = Kind::Unreduced;
    std::optional<zarvo_term> term;
    std::optional<zarvo_term> lib;
    int32_t budget = 0;

    static Outcome unreduced() { return {}; }
    static Outcome value(zarvo_term u, int32_t c, zarvo_term lib) { return {Kind::Value, std::move(u), std::move(lib), c}; }
    static Outcome cont(zarvo_term u, zarvo_term lib, int32_t from) {
        return {Kind::Continue, std::move(u), std::move(lib), from};
    }
    static Outcome libSwitch(zarvo_term u, zarvo_term lib) { return {Kind::Switch, std::move(u), std::move(lib), 0}; }
};

// Libraries placed into terms. Inside one evaluation a wrapper holds a
// small leaf standing for its library instead of the library itself, so
// that substituting into a term that holds wrappers never walks (or
// renames binders inside) a library. The public entry points put the
// libraries back into what they return.
class Libraries {
public:
    // !library(t; handle of lib).
    zarvo_term wrap(zarvo_term t, const zarvo_term& lib);
    // The library a wrapper's second subterm stands for.
    const zarvo_term& resolve(const zarvo_term& t) const;
    // t with every handle replaced by its library.
    zarvo_term restore(const zarvo_term& t) const;

private:
    std::unordered_map<const TermNode*, zarvo_term> handleOf_;   // library node -> handle
    std::unordered_map<const TermNode*, zarvo_term> libraryOf_;  // handle node -> library
};

// What a rule sees of one Eval call after its principal step.
struct Step {
    const zarvo_term& t;  // as given
    const zarvo_term& lib;
    const definitionMap& defs;
    int32_t budgetIn;  // B: the budget given to the call
    int32_t budget;    // b: left after the principal step
    const std::vector<PrincipalValue>& vals;
    const EvalContext& ctx;
    Libraries& libs;

    // The i-th subterm after the principal ones.
    const zarvo_bterm& rest(size_t i) const { return t.bterms()[vals.size() + i]; }
    size_t restCount() const { return t.bterms().size() - vals.size(); }
};

// A result returned as a value at the cost of one step: unreduced when no
// step is left.
inline Outcome chargedValue(const Step& s, zarvo_term u) {
    if (s.budget == 0 || s.budget == INT32_MIN) return Outcome::unreduced();
    return Outcome::value(std::move(u), s.budget - 1, s.lib);
}

// Definition lookup and unfolding, for operators without a rule.
Outcome lookupAndUnfold(const Step& s);

// The primitives; each runs after its principal subterms were evaluated.
Outcome arithmetic(const Step& s);
Outcome negation(const Step& s);
Outcome comparison(const Step& s);
Outcome atomEq(const Step& s);
Outcome eqTerm(const Step& s);
Outcome typeTest(const Step& s);

}  // namespace qx::zarvo::evalrules
