/*
 * Builds the environment of built-in names, in which each entry carries label 0 and origin
 * PRELUDE. The work goes in two passes: entries are first made in the order that fixes the numbers
 * of their type variables, then taken out again in the order in which they stand in the
 * environment. Changing the first order renumbers the variables, and changing the second moves the
 * binders. Vars collects the variables of one entry at a time, so that its bound quantifies
 * exactly those.
 */
#include "constraints/initial_env.h"

#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include "base/failures.h"

namespace qx {

namespace {

// Equality flags of the built-in constructors, wherever they occur.
bool admitsEquality(const std::string& name) {
    // Lists the exceptions: a name not mentioned here, such as "List" or "+", admits equality.
    // Both the declarations and the uses inside types take their flag from here, so the two cannot
    // disagree.
    return !(name == "Real" || name == "Type" || name == "Prop" || name == "Class" || name == "Deq" ||
             name == "->");
}

// C t1 ... tn with label 0.
ItyP con(const std::string& name, ItyList args = {}) {
    return mkItyCon(mkItySeqSeq(std::move(args), 0), mkItyConNam(name, admitsEquality(name), 0));
}

ItyP arrow(ItyP domain, ItyP result) { return mkArrowIty(0, std::move(domain), std::move(result)); }
// Arrows nest to the right: arrow(a, b, r) is a -> (b -> r), a curried function of two arguments.
ItyP arrow(ItyP a, ItyP b, ItyP result) { return arrow(std::move(a), arrow(std::move(b), std::move(result))); }
ItyP arrow(ItyP a, ItyP b, ItyP c, ItyP result) {
    return arrow(std::move(a), arrow(std::move(b), std::move(c), std::move(result)));
}

// Draws the fresh type variables of one entry, in order, and remembers them
// for its bound.
class Vars {
public:
    explicit Vars(ConstraintCounters& c) : counters_(c) {}
    ItyP fresh(EqStatus eq = kNeq) {
        int32_t n = counters_.freshTyvar();
        drawn_.insert(n);
        return mkItyVar(n, eq);
    }
    // Closes the current entry: the variables drawn since the last call become its bound, and the
    // set is emptied so that they do not leak into the next one. The variables must therefore be
    // drawn before the entry is added. An entry without variables, such as "true", gets the shared
    // empty bound.
    BoundP bound() {
        BoundP b = drawn_.empty() ? emptyBound() : mkBound(Bound{{}, {}, drawn_});
        drawn_.clear();
        return b;
    }

private:
    ConstraintCounters& counters_;
    std::set<int32_t> drawn_;
};

struct Entries {
    std::vector<std::pair<std::string, Binder>> list;

    void value(std::string name, ItyP type, Vars& vars) {
        // The name is copied into the binder first, because the next line moves it into the list.
        Binder b = BindVid{name, VPoly{vars.bound(), std::move(type), emptyDeferred()}};
        list.emplace_back(std::move(name), std::move(b));
    }
    void tycon(const std::string& name, int32_t arity, ConstraintCounters& counters) {
        list.emplace_back(name, BindTyc{name, declareBuiltinTycon(admitsEquality(name), arity, name, counters)});
    }
    // Moves the binder out but leaves its entry in the list, so a second take of the same name
    // would find only a moved-from binder. That is why a name may stand only once in kOrder.
    Binder take(const std::string& name) {
        for (auto& [n, b] : list)
            if (n == name) return std::move(b);
        throw Impossible("no built-in entry " + name);
    }
};

}  // namespace

TypeFunction declareBuiltinTycon(bool eq, int32_t arity, const std::string& name, ConstraintCounters& counters) {
    ItyList params;
    std::set<int32_t> vars;
    for (int32_t i = 0; i < arity; ++i) {
        int32_t n = counters.freshTyvar();
        vars.insert(n);
        params.push_back(mkItyVar(n, kNeq));
    }
    // The one sequence node serves both as the parameter list and as the arguments of the type.
    // With arity 0 it is empty and so is the bound.
    ItySeqP seq = mkItySeqSeq(std::move(params), 0);
    ItyP type = mkItyCon(seq, mkItyConNam(name, eq, 0));
    return TypeFunction{std::move(type), std::move(seq), mkBound(Bound{{}, {}, std::move(vars)})};
}

EnvP initialTypeEnv(ConstraintCounters& counters) {
    Vars v(counters);
    Entries e;
    auto Int = [] { return con("Int"); };
    auto Bool = [] { return con("Bool"); };

    // The value constructors, in the order their variables are drawn.
    e.value("true", Bool(), v);
    e.value("false", Bool(), v);
    {
        ItyP a = v.fresh();
        e.value("nil", con("List", {a}), v);
    }
    {
        // Named variables fix the order of the draws: a is numbered before b. Two calls to fresh()
        // among the arguments of one call could be evaluated in either order.
        ItyP a = v.fresh(), b = v.fresh();
        e.value("inl", arrow(a, con("+", {a, b})), v);
    }
    {
        ItyP a = v.fresh(), b = v.fresh();
        e.value("inr", arrow(b, con("+", {a, b})), v);
    }
    {
        ItyP a = v.fresh(), b = v.fresh();
        e.value("fst", arrow(con("*", {a, b}), a), v);
    }
    {
        ItyP a = v.fresh(), b = v.fresh();
        e.value("snd", arrow(con("*", {a, b}), b), v);
    }

    // The type constructors, in the order they are made.
    for (const char* n : {"Int", "Bool", "Real", "Atom", "Type", "Prop", "Unit", "Nat", "Msg", "Loc"})
        e.tycon(n, 0, counters);
    // These draw one variable each. With counters starting at 1, the value constructors above have
    // used 1 to 9, so List, Class, Bag and Deq get 10 to 13.
    for (const char* n : {"List", "Class", "Bag", "Deq"}) e.tycon(n, 1, counters);

    // The operators, in the order of the environment.
    for (const char* n : {"+", "-", "*", "/"}) e.value(n, arrow(Int(), Int(), Int()), v);
    {
        // kEq0 marks the variable as one that carries an equality requirement. Only "=", "==" and
        // "<>" use it; "eqof" draws a plain variable and takes a Deq argument instead.
        ItyP a = v.fresh(kEq0);
        e.value("=", con("Deq", {a}), v);
    }
    for (const char* n : {"==", "<>"}) {
        ItyP a = v.fresh(kEq0);
        e.value(n, arrow(a, a, Bool()), v);
    }
    for (const char* n : {"<=", ">=", "<", ">"}) e.value(n, arrow(Int(), Int(), Bool()), v);
    {
        ItyP a = v.fresh();
        e.value(".", arrow(a, con("List", {a}), con("List", {a})), v);
    }
    {
        ItyP a = v.fresh();
        e.value("++", arrow(con("List", {a}), con("List", {a}), con("List", {a})), v);
    }
    e.value("!", arrow(Bool(), Bool()), v);
    {
        ItyP a = v.fresh(), b = v.fresh();
        e.value("isl", arrow(con("+", {a, b}), Bool()), v);
    }
    {
        ItyP a = v.fresh();
        e.value("eqof", arrow(con("Deq", {a}), a, a, Bool()), v);
    }
    {
        ItyP a = v.fresh();
        e.value("||", arrow(con("Class", {a}), con("Class", {a}), con("Class", {a})), v);
    }
    {
        ItyP a = v.fresh(), b = v.fresh();
        // The two classes may differ in element type, and the result keeps that of the first.
        e.value("until", arrow(con("Class", {a}), con("Class", {b}), con("Class", {a})), v);
    }
    {
        ItyP a = v.fresh();
        e.value("@", arrow(con("Class", {a}), con("Bag", {con("Loc")}), con("Class", {a})), v);
    }
    {
        ItyP a = v.fresh();
        e.value("?", arrow(con("Class", {a}), arrow(con("Loc"), con("Bag", {a})), con("Class", {a})), v);
    }
    {
        ItyP a = v.fresh();
        e.value("??", arrow(con("Class", {a}), con("Class", {a}), con("Class", {a})), v);
    }

    // The order of the environment; every name has one entry.
    static const char* const kOrder[] = {
        "nil", "true", "false", "inl", "inr", "fst", "snd", "Int", "Bool", "Real", "Atom", "Type", "Prop", "Unit",
        "Msg", "Nat", "List", "Class", "Bag", "Loc", "Deq", "+", "-", "*", "/", "=", "==", "<>", "<=", ">=", "<",
        ">", ".", "++", "!", "isl", "eqof", "||", "until", "@", "?", "??"};
    std::vector<EnvP> envs;
    envs.reserve(std::size(kOrder));
    // A name in kOrder without an entry raises Impossible, but an entry missing from kOrder is
    // dropped silently, so a new built-in has to be added in both places.
    for (const char* n : kOrder) envs.push_back(mkEnvDep(mkEnv(EnvBin{e.take(n), Origin::PRELUDE}), 0));
    return list2env(envs);
}

}  // namespace qx
