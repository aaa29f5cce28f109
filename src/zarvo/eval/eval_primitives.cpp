// The primitive operators: integer arithmetic and comparisons, token and
// term equality, and the type tests.
#include <climits>

#include "zarvo/eval/eval_rules.h"
#include "zarvo/eval/eval_values.h"
#include "zarvo/terms/alpha.h"

namespace qx::zarvo::evalrules {

namespace {

bool plain(const zarvo_bterm& b) { return b.vars.empty(); }

// The two branches after the principal subterms, both plain; else null.
const zarvo_bterm* branches(const Step& s) {
    if (s.restCount() != 2 || !plain(s.rest(0)) || !plain(s.rest(1))) return nullptr;
    return &s.rest(0);
}

Outcome choose(const Step& s, const zarvo_bterm* ab, bool first) {
    return Outcome::cont(first ? ab[0].body : ab[1].body, s.lib, s.budget);
}

}  // namespace

Outcome arithmetic(const Step& s) {
    int32_t x = dest_integer(s.vals[0].value);
    int32_t y = dest_integer(s.vals[1].value);
    const std::string& op = s.t.opname();
    int32_t r = 0;
    if (op == "add") {
        if (__builtin_add_overflow(x, y, &r)) return Outcome::unreduced();
    } else if (op == "subtract") {
        if (__builtin_sub_overflow(x, y, &r)) return Outcome::unreduced();
    } else if (op == "multiply") {
        if (__builtin_mul_overflow(x, y, &r)) return Outcome::unreduced();
    } else if (op == "divide") {
        // Rounded toward negative infinity.
        if (y == 0 || (x == INT32_MIN && y == -1)) return Outcome::unreduced();
        r = x / y;
        if (x % y != 0 && (x < 0) != (y < 0)) --r;
    } else {
        // The remainder of truncating division: 0 or the sign of x.
        if (y == 0) return Outcome::unreduced();
        r = y == -1 ? 0 : x % y;
    }
    // -2147483648 has no integer term.
    if (r == INT32_MIN) return Outcome::unreduced();
    return chargedValue(s, mk_zarvo_integer_term(r));
}

Outcome negation(const Step& s) {
    const auto& [lib, t] = s.vals[0];
    // Both answers come with the library of the argument.
    if (t.opname() == "natural_number") return Outcome::value(mk_zarvo_term("minus", {}, {plainBterm(t)}), s.budget, lib);
    int32_t k = dest_integer(t);
    if (k == INT32_MIN || s.budget == 0 || s.budget == INT32_MIN) return Outcome::unreduced();
    return Outcome::value(mk_zarvo_integer_term(-k), s.budget - 1, lib);
}

Outcome comparison(const Step& s) {
    const zarvo_bterm* ab = branches(s);
    if (!ab) return Outcome::unreduced();
    int32_t x = dest_integer(s.vals[0].value);
    int32_t y = dest_integer(s.vals[1].value);
    return choose(s, ab, s.t.opname() == "less" ? x < y : x == y);
}

namespace {

// The level of an atom_eq term: its first parameter, when of kind "n", read
// as the digits of a natural number are; 0 otherwise or when unreadable.
int32_t tokenLevel(const zarvo_term& t) {
    if (t.params().empty() || t.params()[0].kind != "n") return 0;
    try {
        return dest_integer(mk_zarvo_term("natural_number", {{"n", t.params()[0].value}}, {}));
    } catch (const Failure&) {
        return 0;
    }
}

bool kindOfLevel(const std::string& kind, int32_t level) {
    switch (level) {
        case 0: return kind == "token" || kind == "t";
        case 1: return kind == "ut1";
        case 2: return kind == "ut2";
        default: return false;
    }
}

bool isToken(const zarvo_term& t) { return t.opname() == "token" && t.params().size() == 1; }

}  // namespace

Outcome atomEq(const Step& s) {
    int32_t level = tokenLevel(s.t);
    const zarvo_bterm* ab = branches(s);
    if (!ab) return Outcome::unreduced();
    const zarvo_term& t1 = s.vals[0].value;
    const zarvo_term& t2 = s.vals[1].value;
    if (!isToken(t1) || !isToken(t2)) return Outcome::unreduced();
    const zarvo_parameter& p1 = t1.params()[0];
    const zarvo_parameter& p2 = t2.params()[0];
    if (p1.kind != p2.kind || !kindOfLevel(p1.kind, level)) return Outcome::unreduced();
    return choose(s, ab, p1.value == p2.value);
}

Outcome eqTerm(const Step& s) {
    const zarvo_term& t1 = s.vals[0].value;
    const zarvo_term& t2 = s.vals[1].value;
    if (!is_complete_primitive_value(t1) || !is_complete_primitive_value(t2)) return Outcome::unreduced();
    // Compare what the terms stand for: libraries in wrappers under
    // binders count with their definitions.
    bool equal = alpha_equal_terms(s.libs.restore(t2), s.libs.restore(t1));
    return chargedValue(s, mk_zarvo_term(equal ? "inl" : "inr", {}, {plainBterm(s.ctx.axiom)}));
}

namespace {

// The forms a type test can decide on.
bool decidable(const zarvo_term& t) {
    const std::string& op = t.opname();
    return op == "inl" || op == "inr" || op == "pair" || op == "lambda" || op == "token" || op == "natural_number" ||
           is_zarvo_minus_natural_number_term(t);
}

// The canonical operator each structural test recognises.
const char* testedOperator(const std::string& test) {
    static const std::pair<const char*, const char*> type_test_pairs[] = {
        {"pair", "ispair"}, {"inl", "isinl"}, {"inr", "isinr"}, {"lambda", "islambda"}};
    for (const auto& [canonical, name] : type_test_pairs)
        if (test == name) return canonical;
    return nullptr;
}

}  // namespace

Outcome typeTest(const Step& s) {
    const zarvo_bterm* ab = branches(s);
    if (!ab) return Outcome::unreduced();
    const zarvo_term& t = s.vals[0].value;
    if (!decidable(t)) return Outcome::unreduced();
    const std::string& test = s.t.opname();
    bool holds = false;
    if (test == "isint") {
        holds = is_zarvo_integer_term(t);
    } else if (test == "isatom2") {
        if (t.params().size() != 1) return Outcome::unreduced();
        holds = t.opname() == "token" && t.params()[0].kind == "ut2";
    } else {
        const char* canonical = testedOperator(test);
        if (!canonical) return Outcome::unreduced();
        holds = t.opname() == canonical;
    }
    return choose(s, ab, holds);
}

}  // namespace qx::zarvo::evalrules
