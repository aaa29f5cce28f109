// Constraint environments and the internal types they carry. Every form is an
// immutable record; a sort with several forms is a std::variant of its
// records, so new forms are new alternatives.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "solver/label_set.h"

namespace qx {

// Visitor from lambdas, for std::visit over the forms below.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

enum class EqStatus : uint8_t { NEQ };
enum class Explicitness : uint8_t { EXPLICIT, IMPLICIT };
enum class Origin : uint8_t { USERCODE, PRELUDE };
enum class ErrSort : uint8_t { SYNTAX, REBOUND, PARSE };

// ---- internal types ----

struct Ity;
using ItyP = std::shared_ptr<const Ity>;

struct ItySeqSeq {
    std::vector<ItyP> items;
    int32_t label;
};
using ItySeq = std::variant<ItySeqSeq>;

struct ItyConNam {
    std::string name;
    bool flag;
    int32_t label;
};
using ItyCon = std::variant<ItyConNam>;

struct ItyVar {
    int32_t var;
    EqStatus eq;
};
struct ItyConApp {  // ITYCON: a constructor applied to a type sequence
    ItySeq seq;
    ItyCon con;
};

struct Ity {
    std::variant<ItyVar, ItyConApp> v;
    explicit Ity(std::variant<ItyVar, ItyConApp> x) : v(std::move(x)) {}
    // Deeply nested types are torn down without recursion.
    ~Ity();
    Ity(const Ity&) = delete;
    Ity& operator=(const Ity&) = delete;
};

ItyP mkItyVar(int32_t var, EqStatus eq);
ItyP mkItyCon(ItySeq seq, ItyCon con);

// ---- schemes, binders, accessors, constraints ----

struct VMono {
    int32_t var;
    LabelSet deps;
};
using Scheme = std::variant<VMono>;

struct BindVid {
    std::string id;
    Scheme scheme;
};
struct BindTyv {
    std::string id;
    ItyP ity;
    Explicitness expl;
};
using Binder = std::variant<BindVid, BindTyv>;

struct AccVid {
    std::string id;
    int32_t var;
};
struct AccTyv {
    std::string id;
    int32_t var;
};
using Accessor = std::variant<AccVid, AccTyv>;

struct CsIty {  // the two types must be equal
    ItyP left;
    ItyP right;
};
using Constraint = std::variant<CsIty>;

// ---- environments ----

struct Env;
using EnvP = std::shared_ptr<const Env>;

struct EnvDep {
    int32_t label;
    EnvP env;
};
struct EnvBin {
    Origin origin;
    Binder binder;
};
struct EnvErr {
    ErrSort sort;
    std::string message;
};
struct EnvApp {  // the second lies in the scope of the first
    EnvP first;
    EnvP second;
};
struct EnvAcc {
    Accessor acc;
};
struct EnvCst {
    Constraint cst;
};
struct EnvLab {
    int32_t label;
    int32_t var;
};
struct EnvNul {};

using EnvForm = std::variant<EnvDep, EnvBin, EnvErr, EnvApp, EnvAcc, EnvCst, EnvLab, EnvNul>;

struct Env {
    EnvForm v;
    explicit Env(EnvForm x) : v(std::move(x)) {}
    // Long chains of environments are torn down without recursion.
    ~Env();
    Env(const Env&) = delete;
    Env& operator=(const Env&) = delete;
};

inline EnvP mkEnv(EnvForm f) { return std::make_shared<Env>(std::move(f)); }

// The empty list gives ENVNUL, one element itself, e :: r gives ENVAPP(e, list2env r).
EnvP list2env(const std::vector<EnvP>& envs);

}  // namespace qx
