// The generators of constraint generation, one per syntactic class, and the
// helpers they share. Each returns the environment of its node; children are
// generated in source order, and the order in which fresh variables are drawn
// is part of each generator's contract (it fixes the numbers in reports).
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "constraints/gen_build.h"
#include "syntax/term.h"

namespace qx {

// The children generated in order: their environments and type variables.
struct Generated {
    std::vector<EnvP> envs;
    std::vector<int32_t> vars;
};
using Generator = GenResult (*)(const Term&, GenContext&);
Generated genChildren(const Term& t, GenContext& ctx, Generator gen);
// A tuple of the children: their environments, then the fresh variable of
// the tuple equated with the product of their types.
GenResult genTuple(const Term& t, GenContext& ctx, Generator gen);

// ---- expressions ----
GenResult gen_exp(const Term& t, GenContext& ctx);
GenResult gen_case(const Term& t, GenContext& ctx);
GenResult gen_comp(const Term& t, GenContext& ctx);
GenResult gen_atexp(const Term& t, GenContext& ctx);
GenResult gen_scon(const Term& t, GenContext& ctx);

// The product type of the types, nested to the right, all labelled l.
ItyP mkTupleIty(const ItyList& types, int32_t l);
// Whether an expression is a bag literal, through atomic wrappers and parentheses.
bool isExpBag(const Term& t);
// Errors for what a binding pattern may not contain (lists, applications,
// constants, built-in constructors); draws nothing.
EnvP onlyVariables(const Term& t);

// ---- patterns and types ----
GenResult gen_pat(const Term& t, GenContext& ctx);
GenResult gen_atpat(const Term& t, GenContext& ctx);
GenResult gen_type(const Term& t, GenContext& ctx);

// ---- bindings ----
// The right-hand side and the binder part of a value binding.
struct BindResult {
    EnvP rhs;
    EnvP binders;
};
BindResult gen_bind(const Term& t, GenContext& ctx);

// The explicit type variables of a node, outside nested bindings, in tree
// order (those of a node in kept, as kept holds them).
TyvarOccs getExplicitTyVarsP(const Term& t, const std::unordered_map<const Term*, TyvarOccs>* kept = nullptr);
// Binders for the occurrences, fresh variables drawn from the last to the
// first; an ENVSET in occurrence order.
EnvP bindTyvarOccs(const TyvarOccs& occs, bool isExplicit, GenContext& ctx);
// The same for the occurrences in the children of the nodes.
EnvP gen_explicit_tyvars(bool isExplicit, const std::vector<const Term*>& nodes, GenContext& ctx);
// The error of a letrec binding that is neither a function nor a simple
// recursive combinator; ENVNUL when it is one.
EnvP checkRecursiveBind(int32_t lx, const Term& b);

// ---- declarations ----
// (env, result type variable, whole type variable) of an argument list.
struct ArgsResult {
    EnvP env;
    int32_t result;
    int32_t whole;
};
ArgsResult gen_args(const Term& t, GenContext& ctx);

// The type constructor at the head of a type expression and the labels of the
// path to it; throws TypevarMet at a type variable.
struct TyConHead {
    LabelSet labels;
    std::string name;
};
struct TypevarMet {
    LabelSet labels;
};
TyConHead getTyCon(const Term& t);

// The errors "<kind> X declared twice" of new entries against the entries
// declared before them; see the callers for the order.
std::vector<EnvP> duplicateErrors(const std::string& what, const DeclaredName& entry,
                                  const std::vector<LabelSet>& matches);

// Redefinition errors of one identifier bound by a top-level let or letrec.
std::vector<EnvP> checkRedefinition(int32_t bindLabel, const Term& id, int32_t decLabel,
                                    const NameList& params, const NameList& consts);
// The ID_VID nodes of a tree, left to right.
std::vector<const Term*> getListIds(const Term& t);

// Common helpers of the node checks.
bool isLeaf(const Term& t, TermKind k);
bool isIdentifierLeaf(const Term& t);  // ID_TYVAR, ID_TYCON or ID_VID without children
[[noreturn]] void impossible(const char* msg);
// Writes the node to the diagnostic stream, flushes, then raises.
[[noreturn]] void printAndFail(GenContext& ctx, const Term& t, const char* msg);

bool isBuiltinConstructor(const std::string& x);

}  // namespace qx
