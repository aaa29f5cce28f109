// Zarvo terms: the one data type exchanged with the Zarvo proof system.
//
// A term is an operator (an opid naming it, and parameters) applied to an
// ordered list of bound terms; every kind of term (variable, number,
// lambda, application, library object) has this one shape. Terms are
// immutable and shared: `zarvo_term` is a cheap handle to a node that is
// never changed after it is built, so any term may occur in many places.
// Destroying a long chain of nodes never recurses.
#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/failures.h"

namespace qx::zarvo {

// A parameter: kind ("OPID", "v", "t", "n", "l", "o", ...) and value, both
// arbitrary byte strings.
struct zarvo_parameter {
    std::string kind;
    std::string value;
    friend bool operator==(const zarvo_parameter&, const zarvo_parameter&) = default;
};

// The parameter that names an operator; its value is the operator name.
using zarvo_opid = zarvo_parameter;

struct zarvo_operator {
    std::vector<zarvo_parameter> params;  // the opid is not one of them
    zarvo_opid opid;
};

struct zarvo_bterm;
struct TermNode;

// A handle to an immutable term node. Copying shares the node.
class zarvo_term {
public:
    // The opid's value.
    const std::string& opname() const;
    const zarvo_opid& opid() const;
    const std::vector<zarvo_parameter>& params() const;
    const std::vector<zarvo_bterm>& bterms() const;
    const zarvo_operator& op() const;

    // True when both handles share one node (equal without looking).
    bool sameNode(const zarvo_term& o) const { return node_ == o.node_; }
    const TermNode* node() const { return node_.get(); }

private:
    friend zarvo_term mk_zarvo_term_op(zarvo_operator op, std::vector<zarvo_bterm> bterms);
    explicit zarvo_term(std::shared_ptr<const TermNode> n) : node_(std::move(n)) {}
    std::shared_ptr<const TermNode> node_;
    friend struct TermNode;
};

// A bound term: a body and the names it binds there, in binding order
// (empty for a plain subterm).
struct zarvo_bterm {
    zarvo_term body;
    std::vector<std::string> vars;
};

// A set of names in String order (bytes compared as unsigned values, a
// proper prefix first), which is std::string's own order.
using NameSet = std::set<std::string>;

struct TermNode {
    zarvo_operator op;
    std::vector<zarvo_bterm> bterms;
    // The free-variable set when it is known: the whole set for a term
    // fo_free_vars was asked about, and a small set for any term summarised
    // (zarvo/terms/names.h). Kept so that no shared subterm is walked twice.
    mutable std::shared_ptr<const NameSet> freeVars;
    // The summary that lets substitution pass a subterm by without walking
    // it (zarvo/terms/names.h): made once, on first need, and never changing
    // what any operation returns or raises.
    mutable uint64_t freeMask = 0;    // a bit of every free name
    mutable uint64_t binderMask = 0;  // a bit of every name bound inside
    mutable uint8_t summary = 0;      // TermSummary flags

    TermNode(zarvo_operator o, std::vector<zarvo_bterm> b) : op(std::move(o)), bterms(std::move(b)) {}
    ~TermNode();
    TermNode(const TermNode&) = delete;
    TermNode& operator=(const TermNode&) = delete;
};

inline const zarvo_operator& zarvo_term::op() const { return node_->op; }
inline const std::string& zarvo_term::opname() const { return node_->op.opid.value; }
inline const zarvo_opid& zarvo_term::opid() const { return node_->op.opid; }
inline const std::vector<zarvo_parameter>& zarvo_term::params() const { return node_->op.params; }
inline const std::vector<zarvo_bterm>& zarvo_term::bterms() const { return node_->bterms; }

// A destructor met a term of another shape. Carries no message.
struct ZarvoMatch : Failure {
    const char* what() const noexcept override { return "Match"; }
};

// ---- Constructors. None checks or escapes its strings.

// The term with opid ("OPID", name), the given parameters and bound terms.
zarvo_term mk_zarvo_term(std::string opname, std::vector<zarvo_parameter> params,
                         std::vector<zarvo_bterm> bterms);
// The same with an operator given whole (its opid kept as it is).
zarvo_term mk_zarvo_term_op(zarvo_operator op, std::vector<zarvo_bterm> bterms);
// "natural_number" with ("n", digits) for n >= 0; "minus" over the natural
// number of -n for n < 0. Raises Overflow for -2147483648.
zarvo_term mk_zarvo_integer_term(int32_t n);
// "variable" with the one parameter ("v", name).
zarvo_term mk_zarvo_variable_term(std::string name);
// "lambda" with one bound term binding `var` over the body.
zarvo_term mk_zarvo_lambda_term(zarvo_term body, std::string var);
// "apply" with the two plain bound terms f and a.
zarvo_term mk_zarvo_apply_term(zarvo_term f, zarvo_term a);
// A bound term binding nothing.
inline zarvo_bterm plainBterm(zarvo_term body) { return {std::move(body), {}}; }

// ---- Accessors (never fail).

struct TermParts {
    const std::string& opname;
    const std::vector<zarvo_parameter>& params;
    const std::vector<zarvo_bterm>& bterms;
};
TermParts dest_term(const zarvo_term& t);
const std::vector<zarvo_bterm>& bterms_of_term(const zarvo_term& t);
// The bodies of the bound terms, in order; bound names are dropped.
std::vector<zarvo_term> subterms(const zarvo_term& t);

// ---- Destructors and tests.

// True when the operator name is "variable" (the shape is not examined).
inline bool is_zarvo_variable_term(const zarvo_term& t) { return t.opname() == "variable"; }
// The name of a variable term: operator "variable" with exactly one
// parameter, of kind "v" (bound terms not examined); otherwise raises
// Impossible "dest_variable".
const std::string& dest_variable(const zarvo_term& t);
// The body under "minus" (no parameters, one bound term binding nothing);
// otherwise ZarvoMatch.
const zarvo_term& dest_minus(const zarvo_term& t);
// The integer of a "natural_number" (one parameter of kind "n" or "nat", no
// bound terms; its value read like a C decimal conversion: leading white
// space, an optional "+", "-" or "~", at least one digit, the rest ignored)
// or of "minus" over one. ZarvoMatch on any other shape or a value without
// digits; Overflow outside 32 bits.
int32_t dest_integer(const zarvo_term& t);
// The decimal reader of the run-time library: white space, an optional sign
// ("~" is the minus of the term syntax), at least one digit, the rest
// ignored. ZarvoMatch without a digit; Overflow outside 32 bits.
int32_t readDecimal(const std::string& s);
// Flattens apply(apply(f; a); b) to the arguments [a, b] and the head f.
// A term that is not an application gives no arguments and itself.
struct Applys {
    std::vector<zarvo_term> args;
    zarvo_term head;
};
Applys dest_zarvo_applys_term(const zarvo_term& t);
// Operator name "natural_number", or a minus natural number.
bool is_zarvo_integer_term(const zarvo_term& t);
// "minus", no parameters, one bound term binding nothing, over a term
// whose operator name is "natural_number".
bool is_zarvo_minus_natural_number_term(const zarvo_term& t);

}  // namespace qx::zarvo
