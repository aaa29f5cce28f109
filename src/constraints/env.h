// Constraint environments: the one value that constraint generation makes
// per program and that every solver run walks. Every form is an immutable
// record; a sort with several forms is a std::variant of its records. The
// alternatives stand in the order of the forms' declaration, which is also
// the order the debugging printer knows them by.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "constraints/ity.h"
#include "syntax/label_set.h"

namespace qx {

// Byte enumerations carried by environments; the values are fixed.
enum class Origin : uint8_t { USERCODE = 0, PRELUDE = 1 };
enum class ErrSort : uint8_t { SYNTAX = 0, REBOUND = 1, PARSE = 2 };
enum class PolKind : uint8_t { CON = 0, NES = 1, TOP = 2 };
enum class Explicitness : uint8_t { IMPLICIT = 0, EXPLICIT = 1 };

struct Env;
using EnvP = Shared<const Env>;

// ---- subtyping constraints (left, the smaller side, first) ----

struct SubIty {
    ItyP left;
    ItyP right;
};
struct SubNam {
    ItyConP left;
    ItyConP right;
};
struct SubSeq {
    ItySeqP left;
    ItySeqP right;
};
struct SubImp {
    ItySeqP left;
    ItySeqP right;
};
using Subtyping = std::variant<SubIty, SubNam, SubSeq, SubImp>;

// ---- schemes ----

// An overloading constraint deferred in a polymorphic scheme.
struct OverloadingConstraint {
    LabelSet labels;
    OrSeq first;
    OrSeq second;
};

// The deferred constraints of a VPOLY body: subtyping constraints, then
// overloading constraints. Built-in schemes share one empty constant.
struct Deferred {
    std::vector<Subtyping> subtypings;
    std::vector<OverloadingConstraint> overloads;
    bool empty() const { return subtypings.empty() && overloads.empty(); }
};
using DeferredP = std::shared_ptr<const Deferred>;
const DeferredP& emptyDeferred();

struct VPoly {
    BoundP bound;
    ItyP ity;
    DeferredP deferred;
};
struct VMono {
    int32_t var;    // the type variable of the binding's type
    LabelSet deps;  // the labels the binding depends on
};
struct VOdec {  // an overloaded constant
    BoundP bound;
    int32_t orVar;
    ItyP ity;
};
using Scheme = std::variant<VPoly, VMono, VOdec>;

// ---- binders, accessors, constraints ----

// The value of a type-constructor binder: the applied type, its parameter
// sequence (one value shared by both when built in) and the bound of the
// parameters' variables.
struct TypeFunction {
    ItyP ity;
    ItySeqP params;
    BoundP bound;
};

struct BindVid {
    std::string id;
    Scheme scheme;
};
struct BindTyc {
    std::string id;
    TypeFunction fn;
};
struct BindTyv {
    std::string id;
    ItyP ity;
    Explicitness expl;
};
struct BindAtm {  // a message header name
    std::string id;
    Scheme scheme;
};
using Binder = std::variant<BindVid, BindTyc, BindTyv, BindAtm>;

struct AccVid {
    std::string id;
    int32_t var;
};
struct AccTyc {
    std::string id;
    int32_t seqVar;  // stands for the constructor's arguments
    int32_t var;     // stands for the applied type
};
struct AccTyv {
    std::string id;
    int32_t var;
};
struct AccAtm {
    std::string id;
    int32_t var;
};
using Accessor = std::variant<AccVid, AccTyc, AccTyv, AccAtm>;

struct CsIty {  // the two types are equal
    ItyP left;
    ItyP right;
};
struct CsNam {
    ItyConP left;
    ItyConP right;
};
struct CsSeq {
    ItySeqP left;
    ItySeqP right;
};
struct CsEnv {  // environment variable envVar stands for env; 0 is no variable
    int32_t envVar;
    EnvP env;
};
using Constraint = std::variant<CsIty, CsNam, CsSeq, CsEnv>;

// ---- environments ----

struct EnvVar {
    int32_t var;
};
// The binder is held out of line: it is the largest form by far, and kept
// inside it would set the size of every environment node.
class EnvBin {
public:
    EnvBin(Binder b, Origin o) : binder_(makePooled<const Binder>(std::move(b))), origin(o) {}
    const Binder& binder() const { return *binder_; }

private:
    Shared<const Binder> binder_;

public:
    Origin origin;
};
// The accessor is held out of line for the same reason as the binder: its
// name and two numbers would otherwise set the size of every node.
class EnvAcc {
public:
    EnvAcc(Accessor a) : acc_(makePooled<const Accessor>(std::move(a))) {}
    const Accessor& acc() const { return *acc_; }

private:
    Shared<const Accessor> acc_;
};
struct EnvCst {
    Constraint cst;
};
struct EnvSub {
    Subtyping sub;
};
struct EnvPol {  // generalisation point
    EnvP env;
    PolKind kind;
};
struct EnvApp {  // the second lies in the scope of the first
    EnvP first;
    EnvP second;
};
// Sets, errors, overloading entries and the names of the checks below are
// few: their fields are held out of line, so that every other node stays
// small.
struct EnvSet {
    OutOfLine<std::vector<EnvP>> envs;
};
struct EnvLoc {  // the local bindings are visible in the body only
    EnvP local;
    EnvP body;
};
struct EnvDep {
    EnvP env;
    int32_t label;
};
struct EnvFil {  // the environment of one source file
    EnvP env;
    int32_t label;  // the FILE_F node's label
};
struct EnvErr {
    OutOfLine<std::string> message;
    ErrSort sort;
};
struct EnvOvl {
    OutOfLine<std::string> id;
};
struct EnvTof {
    OutOfLine<std::string> id;
};
struct EnvMrk {  // solver-internal, never generated
    int32_t marker;
};
struct EnvLab {
    int32_t label;
    int32_t var;
};
struct EnvOve {
    int32_t orVar;
    OutOfLine<std::vector<std::optional<std::string>>> names;
};
struct EnvNul {};
// One ENVDEP per label of a non-empty set, smallest innermost, held as one
// node: solver-internal, never generated. The typing context wraps each of
// its entries in the walk's labels this way, so that an entry costs one
// node instead of one per label. Every reader treats it as the nest.
struct EnvDeps {
    EnvP env;
    LabelSet labels;
};

using EnvForm = std::variant<EnvVar, EnvBin, EnvAcc, EnvCst, EnvSub, EnvPol, EnvApp, EnvSet, EnvLoc,
                             EnvDep, EnvFil, EnvErr, EnvOvl, EnvTof, EnvMrk, EnvLab, EnvOve, EnvNul, EnvDeps>;

struct Env {
    EnvForm v;
    explicit Env(EnvForm&& x) : v(std::move(x)) {}
    // Long chains of environments are torn down without recursion.
    ~Env();
    Env(const Env&) = delete;
    Env& operator=(const Env&) = delete;
};

inline EnvP mkEnv(EnvForm f) { return makePooled<const Env>(std::move(f)); }
// ENVDEP(env, label), the labelling wrapper of nearly every leaf.
inline EnvP mkEnvDep(EnvP env, int32_t label) { return mkEnv(EnvDep{std::move(env), label}); }
// The one shared ENVNUL.
const EnvP& envNul();

// [] gives ENVNUL, [e] gives e itself, e :: r gives ENVAPP(e, list2env r):
// a right-nested sequence in list order.
EnvP list2env(const std::vector<EnvP>& envs);

// ENVNUL, and ENVSETs and ENVAPPs made only of such environments.
bool isNullEnv(const EnvP& e);

// env wrapped in one ENVDEP per label, smallest innermost; an empty set
// returns env itself.
EnvP applyDepsEnv(EnvP env, const LabelSet& labels);

// The same nest as one ENVDEPS node.
EnvP depsEnv(EnvP env, const LabelSet& labels);

// The body below a nest of ENVDEP and ENVDEPS wrappers (e itself when it is
// not one), with their labels added to labels.
inline const EnvP& unwrapDeps(const EnvP& e, LabelSet& labels) {
    const EnvP* cur = &e;
    for (;;) {
        if (auto* d = std::get_if<EnvDep>(&(*cur)->v)) {
            labels.insert(d->label);
            cur = &d->env;
        } else if (auto* ds = std::get_if<EnvDeps>(&(*cur)->v)) {
            labels.unite(ds->labels);
            cur = &ds->env;
        } else {
            return *cur;
        }
    }
}

}  // namespace qx
