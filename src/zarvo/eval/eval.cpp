// The evaluator's machine: Eval and EvalAll calls as frames on a heap
// stack, and the rules of the core operators.
#include "zarvo/eval/eval.h"

#include <deque>
#include <exception>
#include <memory>
#include <new>
#include <string_view>
#include <unordered_map>

#include "zarvo/eval/eval_rules.h"
#include "zarvo/eval/eval_values.h"
#include "zarvo/eval/name_table.h"
#include "zarvo/eval/term_rewrite.h"
#include "zarvo/terms/subst.h"

namespace qx::zarvo {

using namespace evalrules;

// The context keeps the address of out, so the stream must outlive any evaluation that uses the
// context.
EvalContext makeEvalContext(std::ostream& out) {
    return {mk_zarvo_term("axiom", {}, {}), mk_zarvo_term("!condition_cons", {}, {}), &out};
}

namespace evalrules {

// Packs t with a small handle for the library it must be evaluated in, so that substitution can
// carry t into a term running in another library. Libraries are told apart by node: wrapping two
// terms from the same library node makes one handle and uses it twice.
zarvo_term Libraries::wrap(zarvo_term t, const zarvo_term& lib) {
    auto it = handleOf_.find(lib.node());
    if (it == handleOf_.end()) {
        zarvo_term handle = mk_zarvo_term("!library", {}, {});
        // Must come before the handle is moved into handleOf_ below, since its node is the key
        // here.
        libraryOf_.emplace(handle.node(), lib);
        it = handleOf_.emplace(lib.node(), std::move(handle)).first;
    }
    return mk_zarvo_term("!library", {}, {plainBterm(std::move(t)), plainBterm(it->second)});
}

// Turns a handle back into its library. A term that is no known handle is taken to be the library
// itself, so a "!library" term that spells out its library works too. The reference may point at t
// or into the map.
const zarvo_term& Libraries::resolve(const zarvo_term& t) const {
    if (!t.bterms().empty()) return t;
    auto it = libraryOf_.find(t.node());
    return it == libraryOf_.end() ? t : it->second;
}

// Puts the real libraries back before a term leaves the machine, because a handle means something
// only to the Libraries object that made it. If no handle was ever made, t comes back without a
// walk.
zarvo_term Libraries::restore(const zarvo_term& t) const {
    if (libraryOf_.empty()) return t;
    auto libraryFor = [&](const zarvo_term& u) -> const zarvo_term* {
        // The pair built by wrap has the same operator name as the handle inside it, but two bound
        // terms; the bare handle has none and is what gets replaced.
        if (!u.bterms().empty()) return nullptr;
        auto it = libraryOf_.find(u.node());
        return it == libraryOf_.end() ? nullptr : &it->second;
    };
    return rewriteTerm(t, libraryFor, true, false);
}

}  // namespace evalrules

namespace {

// Which function runRule calls once the principal subterms have values. Several operators may
// share a rule, which then has to tell them apart by the term's name.
enum class Rule : uint8_t {
    Arithmetic,
    Negation,
    Comparison,
    AtomEq,
    EqTerm,
    TypeTest,
    Spread,
    Decide,
    Apply,
    CallByValue,
    CallByValueAll,
    ListInd,
    Ind,
    RecInd,
    Termof,
    Variable,
    Abstraction,
    Library,
    Lookup,
};

struct OpInfo {
    Rule rule;
    uint8_t principal;  // subterms evaluated before the rule runs
    bool full;          // ... and then evaluated fully by EvalAll
};

// Operators not in the table fall back to Lookup with no principal subterms. Both the table and
// the fallback are static, which lets a frame keep the returned address for its whole life.
const OpInfo& opInfo(const std::string& op) {
    static const NameTable<OpInfo> table = {
        {"add", {Rule::Arithmetic, 2, false}},
        {"subtract", {Rule::Arithmetic, 2, false}},
        {"multiply", {Rule::Arithmetic, 2, false}},
        {"divide", {Rule::Arithmetic, 2, false}},
        {"remainder", {Rule::Arithmetic, 2, false}},
        {"minus", {Rule::Negation, 1, false}},
        {"less", {Rule::Comparison, 2, false}},
        {"int_eq", {Rule::Comparison, 2, false}},
        {"atom_eq", {Rule::AtomEq, 2, false}},
        {"eq_term", {Rule::EqTerm, 2, true}},
        {"isinr", {Rule::TypeTest, 1, false}},
        {"isinl", {Rule::TypeTest, 1, false}},
        {"ispair", {Rule::TypeTest, 1, false}},
        {"isint", {Rule::TypeTest, 1, false}},
        {"islambda", {Rule::TypeTest, 1, false}},
        {"isatom2", {Rule::TypeTest, 1, false}},
        {"spread", {Rule::Spread, 1, false}},
        {"decide", {Rule::Decide, 1, false}},
        {"apply", {Rule::Apply, 1, false}},
        {"callbyvalue", {Rule::CallByValue, 1, false}},
        {"callbyvalueall", {Rule::CallByValueAll, 1, true}},
        {"list_ind", {Rule::ListInd, 1, false}},
        {"ind", {Rule::Ind, 1, false}},
        {"rec_ind", {Rule::RecInd, 0, false}},
        {"TERMOF", {Rule::Termof, 0, false}},
        {"variable", {Rule::Variable, 0, false}},
        {"!abstraction", {Rule::Abstraction, 3, false}},
        {"!library", {Rule::Library, 0, false}},
        // The one operator with a principal subterm but no rule of its own.
        {"limited_type_case", {Rule::Lookup, 1, false}},
    };
    static const OpInfo lookup{Rule::Lookup, 0, false};
    const OpInfo* info = table.find(op);
    return info ? *info : lookup;
}

// The principal subterms of full evaluation.
uint8_t fullPrincipal(const std::string& op) {
    // The count covers leading subterms, which may bind nothing. For "product" it is 1: the first
    // subterm is evaluated and the second is carried over with its binders. An operator missing
    // here counts 0, which stops EvalAll from descending.
    static const NameTable<uint8_t> table = {
        {"equal", 3}, {"pair", 2},     {"cons", 2},   {"union", 2}, {"subtype_rel", 2}, {"inl", 1},
        {"inr", 1},   {"list", 1},     {"function", 1}, {"product", 1}, {"isect", 1},   {"tunion", 1},
        {"set", 1},   {"quotient", 1},
    };
    const uint8_t* n = table.find(op);
    return n ? *n : 0;
}

// ---- Core rules.

bool bindsNothing(const zarvo_bterm& b) { return b.vars.empty(); }

zarvo_term substOne(const zarvo_term& body, const std::string& x, zarvo_term item) {
    zarvo_substitution sigma;
    sigma.insert_or_assign(x, FO_SUB{std::move(item)});
    return subst_term(body, sigma);
}

// The components are still unevaluated and belong to the library the pair was returned in, while
// the body goes on in the caller's. Each component is therefore wrapped with the pair's library
// before it is substituted.
Outcome spreadRule(const Step& s) {
    if (s.restCount() != 1 || s.rest(0).vars.size() != 2) return Outcome::unreduced();
    const auto& [lib, v] = s.vals[0];
    const auto& vb = v.bterms();
    if (v.opname() != "pair" || vb.size() != 2 || !bindsNothing(vb[0]) || !bindsNothing(vb[1]))
        return Outcome::unreduced();
    const zarvo_bterm& b = s.rest(0);
    zarvo_substitution sigma;
    // The second variable is assigned first so that the first wins if the names are equal:
    // spread(pair(1;2); x,x.x) gives 1.
    sigma.insert_or_assign(b.vars[1], FO_SUB{s.libs.wrap(vb[1].body, lib)});
    sigma.insert_or_assign(b.vars[0], FO_SUB{s.libs.wrap(vb[0].body, lib)});
    return Outcome::cont(subst_term(b.body, sigma), s.lib, s.budget);
}

// Picks the first branch for "inl" and the second for "inr", and puts the injected term, wrapped
// with its own library, in place of that branch's variable.
Outcome decideRule(const Step& s) {
    if (s.restCount() != 2 || s.rest(0).vars.size() != 1 || s.rest(1).vars.size() != 1)
        return Outcome::unreduced();
    const auto& [lib, v] = s.vals[0];
    if (v.bterms().empty() || !bindsNothing(v.bterms()[0])) return Outcome::unreduced();
    const zarvo_term& w = v.bterms()[0].body;
    const zarvo_bterm* branch = v.opname() == "inl" ? &s.rest(0) : v.opname() == "inr" ? &s.rest(1) : nullptr;
    if (!branch) return Outcome::unreduced();
    return Outcome::cont(substOne(branch->body, branch->vars[0], s.libs.wrap(w, lib)), s.lib, s.budget);
}

// Here it is the body that may come from elsewhere: evaluation goes on in the library of the
// lambda, and the unevaluated argument is wrapped with the caller's library to keep its meaning
// there.
Outcome applyRule(const Step& s) {
    if (s.restCount() != 1 || !bindsNothing(s.rest(0))) return Outcome::unreduced();
    const zarvo_term& a = s.rest(0).body;
    // Looks at the function as written, not at its value. With a negative budget, apply(ycomb;a)
    // becomes apply(a;apply(ycomb;a)); with a budget of zero or more this unrolling is not done
    // and the lambda test below decides.
    if (s.budget < 0 && s.t.bterms()[0].body.opname() == "ycomb") {
        // Unrolled once, counted from the call's own budget.
        return Outcome::cont(mk_zarvo_apply_term(a, s.t), s.lib, s.budgetIn);
    }
    const auto& [lib, v] = s.vals[0];
    if (v.opname() != "lambda" || v.bterms().size() != 1 || v.bterms()[0].vars.size() != 1)
        return Outcome::unreduced();
    const zarvo_bterm& b = v.bterms()[0];
    return Outcome::cont(substOne(b.body, b.vars[0], s.libs.wrap(a, s.lib)), lib, s.budget);
}

// Binds the one variable of the only remaining subterm to the value.
Outcome bindValue(const Step& s) {
    // Callers must have checked that exactly one subterm remains and that it binds one variable;
    // neither is tested again here.
    const auto& [lib, v] = s.vals[0];
    const zarvo_bterm& b = s.rest(0);
    return Outcome::cont(substOne(b.body, b.vars[0], s.libs.wrap(v, lib)), s.lib, s.budget);
}

Outcome callByValueRule(const Step& s) {
    if (s.restCount() != 1 || s.rest(0).vars.size() != 1) return Outcome::unreduced();
    const zarvo_term& v = s.vals[0].value;
    // A negative integer is written as minus of a natural number, so it is let through by its own
    // test beside the canonical operators.
    if (!isCanonicalOperator(v.opname()) && !is_zarvo_minus_natural_number_term(v)) return Outcome::unreduced();
    return bindValue(s);
}

// Its table entry asks for full evaluation, so the value seen here has already been through
// EvalAll where its operator has parts to evaluate. If it is still not complete, the term stays
// unreduced.
Outcome callByValueAllRule(const Step& s) {
    if (s.restCount() != 1 || s.rest(0).vars.size() != 1) return Outcome::unreduced();
    if (!is_complete_primitive_value(s.vals[0].value)) return Outcome::unreduced();
    return bindValue(s);
}

// One step of list recursion. list_ind(cons(1;nil); n; h,t,r.B) becomes B with h = 1, t = nil and
// r = list_ind(nil; n; h,t,r.B). The recursive call is substituted unevaluated, so it costs
// nothing if B does not use r.
Outcome listIndRule(const Step& s) {
    if (s.restCount() != 2 || !bindsNothing(s.rest(0)) || s.rest(1).vars.size() != 3) return Outcome::unreduced();
    const zarvo_term& v = s.vals[0].value;
    const zarvo_term& n = s.rest(0).body;
    if (v.opname() == "nil") return Outcome::cont(n, s.lib, s.budget);
    if (v.opname() != "cons" || v.bterms().size() != 2) return Outcome::unreduced();
    const zarvo_term& h = v.bterms()[0].body;
    const zarvo_term& tl = v.bterms()[1].body;
    const zarvo_bterm& step = s.rest(1);
    zarvo_term rec = mk_zarvo_term("list_ind", {}, {plainBterm(tl), plainBterm(n), step});
    zarvo_substitution sigma;
    // Assigned from last to first: when names repeat, the leftmost variable wins, as in
    // spreadRule.
    sigma.insert_or_assign(step.vars[2], FO_SUB{std::move(rec)});
    sigma.insert_or_assign(step.vars[1], FO_SUB{tl});
    sigma.insert_or_assign(step.vars[0], FO_SUB{h});
    return Outcome::cont(subst_term(step.body, sigma), s.lib, s.budget);
}

// The subterms after the number are the case below zero, the base case and the case above zero. If
// taking the integer out throws, dispatch leaves the term unreduced.
Outcome indRule(const Step& s) {
    if (s.restCount() != 3 || s.rest(0).vars.size() != 2 || !bindsNothing(s.rest(1)) || s.rest(2).vars.size() != 2)
        return Outcome::unreduced();
    const zarvo_term& v = s.vals[0].value;
    int32_t k = dest_integer(v);
    if (k == 0) return Outcome::cont(s.rest(1).body, s.lib, s.budget);
    // k is never -2147483648 here: that has no integer term.
    const zarvo_bterm& branch = k > 0 ? s.rest(2) : s.rest(0);
    // One step towards zero: 3 recurs on 2, and -2 recurs on -1.
    int32_t m = k > 0 ? k - 1 : k + 1;
    zarvo_term rec = mk_zarvo_term("ind", {}, {plainBterm(mk_zarvo_integer_term(m)), s.rest(0), s.rest(1), s.rest(2)});
    zarvo_substitution sigma;
    sigma.insert_or_assign(branch.vars[1], FO_SUB{std::move(rec)});
    sigma.insert_or_assign(branch.vars[0], FO_SUB{v});
    return Outcome::cont(subst_term(branch.body, sigma), s.lib, s.budget);
}

// Unfolds rec_ind(a; f,z.B) to B with a for z and the function taking z to rec_ind(z; f,z.B) for
// f. The argument is not evaluated first, and with no principal subterms the shape has to be
// checked here. If f and z are the same name, the argument wins.
Outcome recIndRule(const Step& s) {
    const auto& bs = s.t.bterms();
    if (bs.size() != 2 || !bindsNothing(bs[0]) || bs[1].vars.size() != 2) return Outcome::unreduced();
    const std::string& f = bs[1].vars[0];
    const std::string& z = bs[1].vars[1];
    zarvo_term rec = mk_zarvo_term("rec_ind", {}, {plainBterm(mk_zarvo_variable_term(z)), bs[1]});
    zarvo_substitution sigma;
    sigma.insert_or_assign(f, FO_SUB{mk_zarvo_lambda_term(std::move(rec), z)});
    sigma.insert_or_assign(z, FO_SUB{bs[0].body});
    return Outcome::cont(subst_term(bs[1].body, sigma), s.lib, s.budget);
}

// The first subterm is evaluated like the others, but its value is dropped in favour of the
// context's conditions. The result counts as a value and is not evaluated again.
Outcome abstractionRule(const Step& s) {
    zarvo_term a = mk_zarvo_term("!abstraction", {},
                                 {plainBterm(s.ctx.conditions), plainBterm(s.vals[1].value), plainBterm(s.vals[2].value)});
    return Outcome::value(std::move(a), s.budget, s.lib);
}

// Undoes wrap during evaluation: the first subterm goes on in the library named by the second.
// This is a switch and not a reduction, so dispatch charges no budget for it.
Outcome libraryRule(const Step& s) {
    const auto& bs = s.t.bterms();
    if (bs.size() != 2 || !bindsNothing(bs[0]) || !bindsNothing(bs[1])) return Outcome::unreduced();
    return Outcome::libSwitch(bs[0].body, s.libs.resolve(bs[1].body));
}

Outcome runRule(Rule rule, const Step& s) {
    switch (rule) {
        case Rule::Arithmetic: return arithmetic(s);
        case Rule::Negation: return negation(s);
        case Rule::Comparison: return comparison(s);
        case Rule::AtomEq: return atomEq(s);
        case Rule::EqTerm: return eqTerm(s);
        case Rule::TypeTest: return typeTest(s);
        case Rule::Spread: return spreadRule(s);
        case Rule::Decide: return decideRule(s);
        case Rule::Apply: return applyRule(s);
        case Rule::CallByValue: return callByValueRule(s);
        case Rule::CallByValueAll: return callByValueAllRule(s);
        case Rule::ListInd: return listIndRule(s);
        case Rule::Ind: return indRule(s);
        case Rule::RecInd: return recIndRule(s);
        // Stays as it is, without a lookup among the definitions.
        case Rule::Termof: return Outcome::unreduced();
        case Rule::Variable: return Outcome::value(s.t, s.budget, s.lib);
        case Rule::Abstraction: return abstractionRule(s);
        case Rule::Library: return libraryRule(s);
        case Rule::Lookup: return lookupAndUnfold(s);
    }
    throw Impossible("Eval");
}

// ---- The machine.

// One pending Eval or EvalAll call.
struct Frame {
    enum class Kind : uint8_t { Eval, EvalAll };
    // An Eval frame goes from Start to Principal, then through WaitEval (and WaitAll for full
    // evaluation) and back to Principal for each principal subterm, and ends in Guard if its rule
    // continues. An EvalAll frame takes the same path but never becomes a guard.
    enum class Phase : uint8_t {
        Start,
        Principal,  // the next principal subterm is due
        WaitEval,   // for Eval of a principal subterm
        WaitAll,    // for EvalAll of it
        Guard,      // for the continuation, ready to give the term back unreduced
    };
    Kind kind;
    Phase phase = Phase::Start;
    const OpInfo* info = nullptr;  // Eval frames, from Start on
    uint8_t principal = 0;
    int32_t budgetIn;  // B
    int32_t budget;    // b, running
    // Guards given up below this frame: it answers for them now.
    uint32_t elided = 0;
    zarvo_term term;  // EvalAll: released once taken apart
    // Stays the same for the whole life of the frame: each principal subterm starts in it, and the
    // library a value comes back with is kept beside that value.
    zarvo_term lib;
    // Eval: the evaluated principal subterms; EvalAll: their new bodies.
    std::vector<PrincipalValue> vals;
    // EvalAll: the operator and the bound terms of the term, each principal
    // body released as its evaluation starts, so that a long list does not
    // keep its unevaluated cells alive while its tail is evaluated.
    struct Parts {
        zarvo_operator op;
        std::vector<zarvo_bterm> bterms;
    };
    // Null in Eval frames and in EvalAll frames not yet started; nextPrincipal uses this to choose
    // where the subterm comes from.
    std::unique_ptr<Parts> parts;

    Frame(Kind k, zarvo_term t, zarvo_term l, int32_t b)
        : kind(k), budgetIn(b), budget(b), term(std::move(t)), lib(std::move(l)) {}
};

// What a finished call hands to the frame below: the term, the library it is to be read in, and
// the budget left over.
struct Ret {
    zarvo_term lib;
    int32_t budget;
    zarvo_term term;
};

// Replaces recursion by a loop over stack_. Each turn either delivers the result waiting in ret_
// to the top frame or lets that frame take its next step, which pushes a call or leaves a new
// result. The context and definitions are held by reference and must outlive the machine.
class Machine {
public:
    Machine(const EvalContext& ctx, const definitionMap& defs) : ctx_(ctx), defs_(defs) {}

    Libraries& libraries() { return libs_; }

    Ret run(Frame first) {
        push(std::move(first));
        for (;;) {
            try {
                for (;;) {
                    if (ret_) {
                        if (stack_.empty()) return std::move(*ret_);
                        Ret r = std::move(*ret_);
                        // Emptied before the delivery, because receive may finish the frame and
                        // store the next result here. A moved-from optional still counts as full
                        // and would be delivered again.
                        ret_.reset();
                        receive(std::move(r));
                    } else {
                        advance();
                    }
                }
            } catch (const EvalTooDeep&) {
                // Running out of depth or memory ends the whole evaluation. Were it handled like
                // other failures, the answer would depend on the limits in force.
                throw;
            } catch (const std::bad_alloc&) {
                throw;
            } catch (...) {
                // The nearest step whose continuation this failure is part
                // of gives its term back unreduced; without one it leaves.
                std::exception_ptr failure = std::current_exception();
                ret_.reset();
                while (!stack_.empty() && !isGuard(stack_.back())) pop();
                if (stack_.empty()) std::rethrow_exception(failure);
                // Built before the pop, since it reads the guard's term and values. A guard must
                // therefore keep both intact while its continuation runs.
                ret_ = unreduced(stack_.back());
                pop();
            }
        }
    }

private:
    static bool isGuard(const Frame& f) { return f.kind == Frame::Kind::Eval && f.phase == Frame::Phase::Guard; }

    void push(Frame f) {
        // Two separate limits: depth_ also counts guards that were given up, while the stack size
        // counts frames really held. Both are checked first, so a refused push changes nothing.
        if (depth_ >= ctx_.maxDepth || stack_.size() >= ctx_.maxFrames) throw EvalTooDeep();
        stack_.push_back(std::move(f));
        ++depth_;
    }
    void pop() {
        // Also takes off the guards this frame answers for: one with elided = 3 lowers the depth
        // by 4.
        depth_ -= 1 + stack_.back().elided;
        stack_.pop_back();
    }
    // The result is taken by value because callers build it from the very frame that is popped
    // first.
    void finish(Ret r) {
        pop();
        ret_ = std::move(r);
    }

    void advance() {
        Frame& f = stack_.back();
        if (f.kind == Frame::Kind::Eval) advanceEval(f);
        else advanceAll(f);
    }

    void receive(Ret r) {
        Frame& f = stack_.back();
        switch (f.phase) {
            case Frame::Phase::Guard:
                finish(std::move(r));
                return;
            case Frame::Phase::WaitEval:
                // The budget is threaded through the subterms: the next one starts with what this
                // one left.
                f.budget = r.budget;
                if ((f.kind == Frame::Kind::EvalAll || f.info->full) && fullPrincipal(r.term.opname()) > 0) {
                    // Then EvalAll on the value, in the library Eval returned;
                    // the library stands in for the value until it is back.
                    f.vals.push_back({r.lib, r.lib});
                    f.phase = Frame::Phase::WaitAll;
                    push(Frame(Frame::Kind::EvalAll, std::move(r.term), std::move(r.lib), r.budget));
                    return;
                }
                f.vals.push_back({std::move(r.lib), std::move(r.term)});
                f.phase = Frame::Phase::Principal;
                return;
            case Frame::Phase::WaitAll:
                // Replaces the placeholder stored in WaitEval; the library recorded there is kept.
                f.vals.back().value = std::move(r.term);
                f.budget = r.budget;
                f.phase = Frame::Phase::Principal;
                return;
            case Frame::Phase::Start:
            case Frame::Phase::Principal:
                break;
        }
        // A result cannot arrive in Start or Principal, as a frame sets a waiting or guard phase
        // before it pushes a call.
        throw Impossible("Eval");
    }

    // Starts the next principal subterm of f, if one is due. Pushing may
    // move f: nothing of f is used after it.
    bool nextPrincipal(Frame& f) {
        // The number of values so far is also the index of the next subterm, so vals must gain one
        // entry per subterm.
        size_t i = f.vals.size();
        if (i >= f.principal) return false;
        const zarvo_bterm& b = f.parts ? f.parts->bterms[i] : f.term.bterms()[i];
        // Thrown outside the rule's own try block, so it does not leave this term unreduced: it
        // unwinds to the nearest guard below, or out of run.
        if (!b.vars.empty()) throw Fail("EvalList");
        // An Eval frame copies the body, because its rule and unreduced still need the whole term;
        // an EvalAll frame gives its body away.
        zarvo_term body = f.parts ? std::move(f.parts->bterms[i].body) : b.body;
        f.phase = Frame::Phase::WaitEval;
        push(Frame(Frame::Kind::Eval, std::move(body), f.lib, f.budget));
        return true;
    }

    void advanceEval(Frame& f) {
        if (f.phase == Frame::Phase::Start) {
            f.info = &opInfo(f.term.opname());
            f.principal = f.info->principal;
            // Rules index their principal values without checking the count. An "add" with one
            // subterm fails here, and as with a binding subterm the failure goes to an enclosing
            // guard.
            if (f.term.bterms().size() < f.principal) throw Subscript();
            f.vals.reserve(f.principal);
            f.phase = Frame::Phase::Principal;
        }
        if (nextPrincipal(f)) return;
        dispatch(f);
    }

    void dispatch(Frame& f) {
        Step s{f.term, f.lib, defs_, f.budgetIn, f.budget, f.vals, ctx_, libs_};
        Outcome o;
        try {
            o = runRule(f.info->rule, s);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (...) {
            // Every failure inside a rule leaves the term unreduced.
            o = Outcome::unreduced();
        }
        switch (o.kind) {
            case Outcome::Kind::Unreduced:
                finish(unreduced(f));
                return;
            case Outcome::Kind::Value:
                finish({std::move(*o.lib), o.budget, std::move(*o.term)});
                return;
            case Outcome::Kind::Continue:
                // A positive budget counts reductions: with 1 the continuation runs at 0, and its
                // own first reduction is refused. A negative one counts down from -1 to -2 and on
                // without meeting 0; stopping at INT32_MIN keeps the subtraction below from
                // overflowing.
                if (o.budget == 0 || o.budget == INT32_MIN) {
                    finish(unreduced(f));
                    return;
                }
                guard(f, std::move(*o.term), std::move(*o.lib), o.budget - 1);
                return;
            case Outcome::Kind::Switch:
                // Passes the budget on undiminished, so a switch goes ahead even at 0.
                guard(f, std::move(*o.term), std::move(*o.lib), f.budget);
                return;
        }
    }

    // Runs the continuation under f's guard. A guard right below f has
    // nothing left to do but pass on f's result, and nothing after this
    // point can fail past f: f takes its place.
    void guard(Frame& f, zarvo_term u, zarvo_term lib, int32_t budget) {
        f.phase = Frame::Phase::Guard;
        size_t n = stack_.size();
        if (n >= 2 && isGuard(stack_[n - 2])) {
            // With the stack at G, F and G already answering for 4 guards, F now answers for 5 and
            // moves into G's slot. A long chain of continuations thus holds few frames, while
            // depth_ goes on counting each link.
            f.elided += stack_[n - 2].elided + 1;
            stack_[n - 2] = std::move(f);
            // Removes the slot directly and not through pop, which would lower depth_ for calls
            // still in force. From here on f refers to a removed frame.
            stack_.pop_back();
        }
        push(Frame(Frame::Kind::Eval, std::move(u), std::move(lib), budget));
    }

    // The term with its principal subterms evaluated, the budget after them.
    Ret unreduced(const Frame& f) const {
        const zarvo_term& t = f.term;
        // The term itself can be shared only if nothing was evaluated and its kind is already
        // "OPID". The rebuild below passes on the name without the kind.
        if (f.vals.empty() && t.opid().kind == "OPID") return {f.lib, f.budget, t};
        std::vector<zarvo_bterm> bs;
        bs.reserve(t.bterms().size());
        for (const auto& v : f.vals) bs.push_back(plainBterm(v.value));
        bs.insert(bs.end(), t.bterms().begin() + long(f.vals.size()), t.bterms().end());
        return {f.lib, f.budget, mk_zarvo_term(t.opname(), t.params(), std::move(bs))};
    }

    void advanceAll(Frame& f) {
        if (f.phase == Frame::Phase::Start) {
            f.principal = fullPrincipal(f.term.opname());
            // Nothing to descend into, so the term comes back exactly as given.
            if (f.principal == 0) {
                finish({f.lib, f.budget, f.term});
                return;
            }
            if (f.term.bterms().size() < f.principal) throw Subscript();
            zarvo_operator op = f.term.op();
            op.opid.kind = "OPID";
            f.parts = std::make_unique<Frame::Parts>(Frame::Parts{std::move(op), f.term.bterms()});
            // Takes the term out of the frame and drops it at the end of this block. Otherwise it
            // would keep alive the bodies that nextPrincipal gives away one by one.
            zarvo_term released = std::move(f.term);
            f.vals.reserve(f.principal);
            f.phase = Frame::Phase::Principal;
        }
        if (nextPrincipal(f)) return;
        std::vector<zarvo_bterm> bs;
        bs.reserve(f.parts->bterms.size());
        for (auto& v : f.vals) bs.push_back(plainBterm(std::move(v.value)));
        // Subterms after the principal ones move over unevaluated with their binders; the bodies
        // given away earlier are skipped.
        bs.insert(bs.end(), std::make_move_iterator(f.parts->bterms.begin() + long(f.vals.size())),
                  std::make_move_iterator(f.parts->bterms.end()));
        finish({f.lib, f.budget, mk_zarvo_term_op(std::move(f.parts->op), std::move(bs))});
    }

    const EvalContext& ctx_;
    const definitionMap& defs_;
    Libraries libs_;
    // Its frames' counts of 1 + elided add up to depth_.
    std::deque<Frame> stack_;  // no reallocation of a long stack
    // Every call still in force: the frames and the guards they answer for.
    uint64_t depth_ = 0;
    // Full when a call has just finished, empty when the top frame is due to act.
    std::optional<Ret> ret_;
};

// The definitions pointer in env must not be null. Handles are resolved in the term here, while
// the machine that owns them still exists.
EvalResult runMachine(const EvalEnv& env, int32_t budget, const zarvo_term& term, const EvalContext& ctx,
                      Frame::Kind kind) {
    Machine m(ctx, *env.definitions);
    Ret r = m.run(Frame(kind, term, env.library, budget));
    return {{std::move(r.lib), env.definitions}, r.budget, m.libraries().restore(r.term)};
}

}  // namespace

EvalResult Eval(const EvalEnv& env, int32_t budget, const zarvo_term& term, const EvalContext& ctx) {
    return runMachine(env, budget, term, ctx, Frame::Kind::Eval);
}

// Expects a term that is already a value: its own operator is not reduced, only its principal
// subterms are. An "add" term comes back unchanged, while both parts of a "pair" are evaluated in
// full.
EvalResult EvalAll(const EvalEnv& env, int32_t budget, const zarvo_term& term, const EvalContext& ctx) {
    return runMachine(env, budget, term, ctx, Frame::Kind::EvalAll);
}

}  // namespace qx::zarvo
