// Internal types: the types that constraint generation states and the solver
// unifies. Every value is immutable and shared by pointer to const; a sort
// with several forms is a std::variant of one record per form, held in a
// node struct so that the three mutually nested sorts can point at each other.
//
// Sorts and forms:
//   Ity     = ItyVar | ItyEtv | ItyConApp (ITYCON) | ItyOr | ItyDep
//   ItySeq  = ItySeqSeq | ItySeqVar | ItySeqDep
//   ItyCon  = ItyConNam | ItyConDep
//   EqStatus  NEQ or EQ(label)
//   OrSeq     the choice of an or-type
//   Bound     or-variables, explicit type-variable names, implicit type variables
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "syntax/label_set.h"
#include "base/pool.h"

namespace qx {

// Visitor from lambdas, for std::visit over the forms.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// The position of alternative T in variant V, for a switch over a form's
// index where a visit would cost too much: on the solver's hottest paths a
// visitor of many lambdas is built afresh on every call.
template <class T, class V>
struct FormIndex;
template <class T, class... A>
struct FormIndex<T, std::variant<A...>> {
    static constexpr size_t value = [] {
        size_t i = 0;
        bool found = false;
        ((found = found || std::is_same_v<T, A>, i += found ? 0 : 1), ...);
        return i;
    }();
    static_assert(value < sizeof...(A), "not an alternative of the variant");
};
template <class T, class V>
inline constexpr size_t formIndex = FormIndex<T, V>::value;

// The equality status of one type-variable occurrence: NEQ, or EQ(label)
// where label is the node that imposes equality.
struct EqStatus {
    enum class Kind : uint8_t { NEQ, EQ };
    Kind kind = Kind::NEQ;
    int32_t label = 0;  // meaningful for EQ only

    static constexpr EqStatus neq() { return EqStatus{}; }
    static constexpr EqStatus eq(int32_t l) { return EqStatus{Kind::EQ, l}; }
    constexpr bool isEq() const { return kind == Kind::EQ; }
    friend constexpr bool operator==(const EqStatus&, const EqStatus&) = default;
};
inline constexpr EqStatus kNeq = EqStatus::neq();
// The status of the built-in equality operators.
inline constexpr EqStatus kEq0 = EqStatus::eq(0);

struct Ity;
struct ItySeq;
struct ItyCon;
using ItyP = Shared<const Ity>;
using ItySeqP = Shared<const ItySeq>;
using ItyConP = Shared<const ItyCon>;
// The items of a type sequence, in blocks from the pool: sequences are made
// by the million, most of one or two items.
using ItyList = std::vector<ItyP, PoolAllocator<ItyP>>;

// ---- type constructors ----

struct ItyConNam {
    std::string name;
    bool eq;        // types built with it admit equality
    int32_t label;  // the node that names it; 0 for built-in ones
};
// A dependency wrapper stands for a nest of wrappers, one per label of its
// set, the smallest innermost. The set is shared, not copied: adding the
// labels of a deep nest to a type is one node, however many labels it has.
// The set is never empty.
struct ItyConDep {
    ItyConP con;
    LabelSet labels;
};
using ItyConForm = std::variant<ItyConNam, ItyConDep>;

// ---- type sequences ----

struct ItySeqSeq {
    ItyList items;
    int32_t label;  // the node that built it; 0 in built-in types
};
struct ItySeqVar {
    int32_t var;
};
struct ItySeqDep {  // as ItyConDep
    ItySeqP seq;
    LabelSet labels;
};
using ItySeqForm = std::variant<ItySeqSeq, ItySeqVar, ItySeqDep>;

// ---- types ----

// The choice of an or-type made by overloading.
struct OrSeq {
    ItySeqP seq;    // the alternatives
    int32_t orVar;  // from the or-variable counter
    int32_t label;  // the overloading declaration's node
};

struct ItyVar {
    int32_t var;
    EqStatus eq;
};
// The name of an explicit type variable, shared: with a string of its own
// the alternative would make every type node a size class larger, and
// explicit variables are few.
class EtvName {
public:
    EtvName(std::string s) : p_(makePooled<const std::string>(std::move(s))) {}
    const std::string& str() const { return *p_; }
    operator const std::string&() const { return *p_; }
    friend bool operator==(const EtvName& a, const EtvName& b) { return a.p_ == b.p_ || *a.p_ == *b.p_; }

private:
    Shared<const std::string> p_;
};
struct ItyEtv {  // explicit (rigid) type variable, compared by name alone
    EtvName name;
    int32_t label;
};
struct ItyConApp {  // ITYCON: a constructor applied to its argument sequence
    ItySeqP seq;
    ItyConP con;
};
struct ItyOr {
    OrSeq choice;
};
struct ItyDep {  // as ItyConDep
    ItyP ity;
    LabelSet labels;
};
using ItyForm = std::variant<ItyVar, ItyEtv, ItyConApp, ItyOr, ItyDep>;

// The node structs. Deeply nested values are torn down without recursion
// (see ity.cpp), so a destructor never goes deeper than one level.
//
// `open` is set when a type or sequence variable or an or-type occurs
// anywhere inside: only such a value can change under a substitution, so
// substitution and the occurs check return at once on the rest, and a type
// nested deep does not cost its whole depth at every level that uses it.
//
// `fixedIn` is a cache of the solver's: the epoch of a run's substitution
// (see Uni) under which the value is known to come back unchanged. It never
// changes what a value means; a value of another run or of an older epoch
// is merely walked again. It sits in padding, so the nodes keep their size.
struct Ity {
    ItyForm v;
    bool open;
    mutable uint32_t fixedIn = 0;
    explicit Ity(ItyForm&& x);
    ~Ity();
    Ity(const Ity&) = delete;
    Ity& operator=(const Ity&) = delete;
};
struct ItySeq {
    ItySeqForm v;
    bool open;                     // as for Ity
    mutable uint32_t fixedIn = 0;  // as for Ity
    explicit ItySeq(ItySeqForm&& x);
    ~ItySeq();
    ItySeq(const ItySeq&) = delete;
    ItySeq& operator=(const ItySeq&) = delete;
};
struct ItyCon {
    ItyConForm v;
    explicit ItyCon(ItyConForm x) : v(std::move(x)) {}
    ~ItyCon();
    ItyCon(const ItyCon&) = delete;
    ItyCon& operator=(const ItyCon&) = delete;
};

// ---- construction ----

inline ItyP mkIty(ItyForm f) { return makePooled<const Ity>(std::move(f)); }
inline ItySeqP mkSeq(ItySeqForm f) { return makePooled<const ItySeq>(std::move(f)); }
inline ItyConP mkTycon(ItyConForm f) { return makePooled<const ItyCon>(std::move(f)); }

ItyP mkItyVar(int32_t var, EqStatus eq);
ItyP mkItyEtv(std::string name, int32_t label);
ItyP mkItyCon(ItySeqP seq, ItyConP con);  // ITYCON
ItyP mkItyOr(OrSeq choice);
ItyP mkItyDep(ItyP ity, int32_t label);
ItyP mkItyDep(ItyP ity, LabelSet labels);  // labels not empty
ItySeqP mkItySeqSeq(ItyList items, int32_t label);
ItySeqP mkItySeqVar(int32_t var);
ItySeqP mkItySeqDep(ItySeqP seq, int32_t label);
ItySeqP mkItySeqDep(ItySeqP seq, LabelSet labels);  // labels not empty
ItyConP mkItyConNam(std::string name, bool eq, int32_t label);
ItyConP mkItyConDep(ItyConP con, int32_t label);
ItyConP mkItyConDep(ItyConP con, LabelSet labels);  // labels not empty

// The function type domain -> result: ITYCON(ITYSEQSEQ([domain, result], label),
// ITYCONNAM("->", false, label)); no dependency wrapper is added.
ItyP mkArrowIty(int32_t label, ItyP domain, ItyP result);

// ---- bounds ----

// The variables a scheme generalises. Sets are ordered (numbers ascending,
// names by byte-wise comparison) and can be walked both ways.
struct Bound {
    std::set<int32_t> orVars;
    std::set<std::string> etvs;    // explicit type-variable names
    std::set<int32_t> tyVars;      // implicit type variables
    bool empty() const { return orVars.empty() && etvs.empty() && tyVars.empty(); }
    friend bool operator==(const Bound&, const Bound&) = default;
};
using BoundP = std::shared_ptr<const Bound>;

// The one shared empty bound.
const BoundP& emptyBound();
BoundP mkBound(Bound b);
// Set by set union; an empty set of one side takes the other's unchanged.
BoundP mergeBound(const BoundP& a, const BoundP& b);

// ---- queries on internal types (no effects, no failures) ----

// The value with every dependency wrapper removed at every depth.
ItyP stripIty(const ItyP& t);
ItySeqP stripItyseq(const ItySeqP& s);
// The constructor without its ITYCONDEP wrappers.
ItyConP stripItycon(const ItyConP& c);

// The labels of the wrappers at the top, and the first value under them.
std::pair<LabelSet, ItyP> extractDepsIty(const ItyP& t);
std::pair<LabelSet, ItySeqP> extractDepsItyseq(const ItySeqP& s);
std::pair<LabelSet, ItyConP> extractDepsItycon(const ItyConP& c);

// The value wrapped in one dependency wrapper per label, smallest innermost
// (one node holding the set); an empty set returns the value itself.
ItyP applyDepsIty(ItyP t, const LabelSet& labels);
ItySeqP applyDepsItyseq(ItySeqP s, const LabelSet& labels);
ItyConP applyDepsItycon(ItyConP c, const LabelSet& labels);

// The labels of every dependency wrapper anywhere in the value; the labels
// held by ITYSEQSEQ, ITYCONNAM, ITYETV and EQ are not included.
LabelSet getDepsIty(const ItyP& t);
LabelSet getDepsItyseq(const ItySeqP& s);
LabelSet getDepsItycon(const ItyConP& c);

// The element at 0-based position n under the sequence's ITYSEQDEP wrappers,
// wrapped in their labels (not in the ITYSEQSEQ's own label); none when out
// of range or when the sequence is a variable.
std::optional<ItyP> nthItyseq(int32_t n, const ItySeqP& s);

}  // namespace qx
