/*
 * Reads surface types out of well-formedness lemmas. The walk over the top-level terms hands the
 * lemmas of each three-subterm object to a statement reader, which peels off quantifiers, then
 * implications, then the membership. The quantifiers come first because they supply the type
 * variables and parameter types that the later steps look up. One recursive translation serves
 * both the quantifier domains and the result type. Two kinds of failure stay apart: an unexpected
 * library shape raises Impossible, while a statement or type that is not understood gives an empty
 * result or null.
 */
#include "zarvo/library/type_map.h"

#include <unordered_map>

#include "base/depth_guard.h"
#include "zarvo/ascii/writer.h"
#include "zarvo/library/library_shapes.h"

namespace qx::zarvo {

namespace {

// Decides the equality flag of the constructors built here; "Deq", "Class" and "Type" are the ones
// that get false.
bool admitsEquality(const std::string& name) {
    return name == "Int" || name == "Bool" || name == "Loc" || name == "Msg" || name == "Atom" || name == "List" ||
           name == "Bag" || name == "+" || name == "*";
}

ItyP constructed(const std::string& name, ItyList args) {
    return mkItyCon(mkItySeqSeq(std::move(args), 0), mkItyConNam(name, admitsEquality(name), 0));
}

bool isBare(const zarvo_term& t) { return t.params().empty() && t.bterms().empty(); }

// A term with no further parameter and one subterm binding nothing.
bool isUnary(const zarvo_term& t) {
    return t.params().empty() && t.bterms().size() == 1 && bindsNothing(t.bterms()[0]);
}

// Two subterms, the first binding nothing and the second binding `binds`
// variables.
bool isBinary(const zarvo_term& t, size_t binds) {
    // Parameters are not looked at, so the callers decide: "eclass" wants one, "product",
    // "function" and "set" none, and the quantifiers accept any number.
    return t.bterms().size() == 2 && bindsNothing(t.bterms()[0]) && t.bterms()[1].vars.size() == binds;
}

// "product" and "function": A and B over the empty binder name.
bool isPairType(const zarvo_term& t) {
    // A real binder name fails this test, so dependent products and functions are not read.
    return t.params().empty() && isBinary(t, 1) && t.bterms()[1].vars[0].empty();
}

// A variable term: "variable" with one further parameter, of kind "v", and
// no subterms.
const std::string* variableName(const zarvo_term& t) {
    // The result points into the term's own parameter and must not outlive the term.
    if (t.opname() != "variable" || t.params().size() != 1 || t.params()[0].kind != "v" || !t.bterms().empty())
        return nullptr;
    return &t.params()[0].value;
}

ItyP sub(const zarvo_term& t, size_t i, const TypeVariableNames& tv, bool positive) {
    return zarvoTypeToSurfaceType(t.bterms()[i].body, tv, positive);
}

ItyP over(const std::string& name, ItyP arg) {
    // A null part makes the whole type null, which is how a failure deep inside a type reaches the
    // top.
    if (!arg) return nullptr;
    return constructed(name, {std::move(arg)});
}

ItyP overTwo(const std::string& name, ItyP a, ItyP b) {
    if (!a || !b) return nullptr;
    return constructed(name, {std::move(a), std::move(b)});
}

// The parts of an arrow built here: exactly ITYCON over a sequence of two
// types with the constructor "->".
const ItyList* arrowParts(const ItyP& t) {
    const auto* app = std::get_if<ItyConApp>(&t->v);
    if (app == nullptr) return nullptr;
    const auto* seq = std::get_if<ItySeqSeq>(&app->seq->v);
    const auto* con = std::get_if<ItyConNam>(&app->con->v);
    // "+" and "*" are also built over two items, so the constructor name is what tells an arrow
    // apart.
    if (seq == nullptr || con == nullptr || con->name != "->" || seq->items.size() != 2) return nullptr;
    return &seq->items;
}

// One argument of the head, before its type is known.
struct ArgForm {
    zarvo_term term;
    // Points into a bound term of the head, which read() keeps alive through `applied` while the
    // forms are in use.
    const std::vector<std::string>* binders;  // null for a first-order one
};

// Reads one lemma statement for one definition name. The quantifier loop fills typeVars_ and
// params_ and nothing clears them, so an instance serves a single read().
class StatementReader {
public:
    explicit StatementReader(const std::string& name) : name_(name) {}

    // For a definition f and the statement "for A in universe, x in A and y in int, f(x) applied
    // to y is a member of list(A)", A becomes a type variable, and x : A and y : Int become
    // parameters. The outcome is one signature argument, x : A, and the result type Int -> List A.
    lemmaResult read(const zarvo_term& statement) {
        const zarvo_term* cur = &statement;
        // Quantifiers.
        while (cur->opname() == "uall" || cur->opname() == "all") {
            if (!isBinary(*cur, 1)) return std::nullopt;
            const zarvo_term& domain = cur->bterms()[0].body;
            const std::string& x = cur->bterms()[1].vars[0];
            if (domain.opname() == "universe" && domain.bterms().empty()) {
                typeVars_.insert(x);
            } else {
                // A domain describes an input, so it is read in negative position: a parameter
                // ranging over "nat" makes the lemma unreadable, though "nat" is accepted as the
                // member's type below.
                ItyP p = zarvoTypeToSurfaceType(domain, typeVars_, false);
                if (!p) return std::nullopt;
                params_.insert_or_assign(x, std::move(p));  // the innermost binding counts
            }
            cur = &cur->bterms()[1].body;
        }
        // Implications: hypotheses are not read.
        while (cur->opname() == "uimplies" && cur->params().empty() && cur->bterms().size() == 2 &&
               allBindNothing(cur->bterms()))
            cur = &cur->bterms()[1].body;
        // Membership.
        if (cur->opname() != "member" || cur->bterms().size() != 2 || !allBindNothing(cur->bterms()))
            return std::nullopt;
        ItyP result = zarvoTypeToSurfaceType(cur->bterms()[0].body, typeVars_, true);
        if (!result) return std::nullopt;
        const Applys applied = dest_zarvo_applys_term(cur->bterms()[1].body);
        const zarvo_term& head = applied.head;
        if (head.opname() != name_) return std::nullopt;

        const std::vector<zarvo_bterm>& hb = head.bterms();
        // The head is only a filler; argForm replaces an entry or the read ends.
        std::vector<ArgForm> forms(hb.size(), ArgForm{head, nullptr});
        // Shapes are checked before any parameter type is looked up, so a malformed variable met
        // here raises even if a type is missing as well.
        for (size_t i = hb.size(); i-- > 0;) {
            if (!argForm(hb[i], forms[i])) return std::nullopt;
        }
        // Folding from the last argument leaves the first outermost: a : Int and b : Bool with
        // result Atom give Int -> (Bool -> Atom).
        for (size_t i = applied.args.size(); i-- > 0;) {
            const ItyP* p = parameterType(applied.args[i]);
            if (p == nullptr) return std::nullopt;
            result = mkArrowIty(0, *p, std::move(result));
        }
        std::vector<signatureArg> args(hb.size());
        for (size_t i = hb.size(); i-- > 0;) {
            if (!signatureOf(forms[i], args[i])) return std::nullopt;
        }
        return constantSignature{std::move(args), std::move(result)};
    }

private:
    // A first-order argument, or a second-order one written
    // y1..yk.so_apply(F; y1; ..; yk).
    static bool argForm(const zarvo_bterm& b, ArgForm& form) {
        if (bindsNothing(b)) {
            form = {b.body, nullptr};
            return true;
        }
        const zarvo_term& body = b.body;
        const size_t k = b.vars.size();
        if (body.opname() != "so_apply" || !body.params().empty() || body.bterms().size() != k + 1 ||
            !allBindNothing(body.bterms()))
            return false;
        for (size_t j = 0; j < k; ++j) {
            const zarvo_term& v = body.bterms()[j + 1].body;
            if (v.opname() != "variable") return false;
            // The variables must repeat the binders in order: x,y.so_apply(F; x; y) passes,
            // x,y.so_apply(F; y; x) does not. signatureOf relies on this when it gives the binders
            // the arrow domains by position.
            if (dest_variable(v) != b.vars[j]) return false;  // may end the whole walk
        }
        form = {body.bterms()[0].body, &b.vars};
        return true;
    }

    // Null for a term that is no variable and for a variable without a recorded parameter type,
    // such as one quantified over a universe alone. The pointer leads into params_.
    const ItyP* parameterType(const zarvo_term& t) const {
        const std::string* n = variableName(t);
        if (n == nullptr) return nullptr;
        auto it = params_.find(*n);
        return it == params_.end() ? nullptr : &it->second;
    }

    bool signatureOf(const ArgForm& form, signatureArg& arg) const {
        const ItyP* p = parameterType(form.term);
        if (p == nullptr) return false;
        arg.name = *variableName(form.term);
        ItyP type = *p;
        if (form.binders != nullptr) {
            // Peels one arrow per binder: F : Int -> Bool -> Atom under binders x, y gives x :
            // Int, y : Bool and the body type Atom. Too few arrows make the lemma unreadable.
            for (const std::string& y : *form.binders) {
                const ItyList* parts = arrowParts(type);
                if (parts == nullptr) return false;
                // Taken before type moves on, because parts points into the type that the next
                // line replaces.
                arg.binders.emplace_back((*parts)[0], y);
                type = (*parts)[1];
            }
        }
        arg.type = std::move(type);
        return true;
    }

    // Held by reference, so the name given to the constructor must outlive the reader.
    const std::string& name_;
    TypeVariableNames typeVars_;
    std::unordered_map<std::string, ItyP> params_;
};

[[noreturn]] void wrongFormat() { throw Impossible("wrong format"); }

// The lemma results of one object with three subterms.
std::vector<lemmaResult> readLemmas(const zarvo_term& object) {
    // Index 2 exists because terms2typemap has checked the object's shape and skipped objects with
    // two subterms.
    const zarvo_term& wf = object.bterms()[2].body;
    if (wf.opname() != "!wf") throw Impossible("term2map:wf_lemmas");
    std::vector<lemmaResult> results;
    results.reserve(wf.bterms().size());
    for (const zarvo_bterm& b : wf.bterms()) {
        const zarvo_term& lemma = b.body;
        if (!isUnary(lemma)) wrongFormat();
        // A new reader per lemma keeps type variables and parameters from leaking into the next
        // one. An unreadable lemma still takes its place as an empty result, so results match
        // lemmas by index.
        results.push_back(StatementReader(object.opname()).read(lemma.bterms()[0].body));
    }
    return results;
}

}  // namespace

ItyP zarvoTypeToSurfaceType(const zarvo_term& t, const TypeVariableNames& tv, bool positive) {
    // Checked on entry because the translation recurses as deep as the type is nested.
    ensureStackRoom();
    const std::string& op = t.opname();
    if (op == "int") return isBare(t) ? constructed("Int", {}) : nullptr;
    // A produced natural is also an integer, but as an input Int would admit negative numbers that
    // the lemma says nothing about.
    if (op == "nat") return isBare(t) && positive ? constructed("Int", {}) : nullptr;
    if (op == "bool") return isBare(t) ? constructed("Bool", {}) : nullptr;
    if (op == "atom") return isBare(t) ? constructed("Atom", {}) : nullptr;
    if (op == "Id") return isBare(t) ? constructed("Loc", {}) : nullptr;
    if (op == "Message") return isBare(t) ? constructed("Msg", {}) : nullptr;
    if (op == "universe") return t.bterms().empty() ? constructed("Type", {}) : nullptr;
    if (op == "list") return isUnary(t) ? over("List", sub(t, 0, tv, positive)) : nullptr;
    if (op == "bag") return isUnary(t) ? over("Bag", sub(t, 0, tv, positive)) : nullptr;
    if (op == "deq") return isUnary(t) ? over("Deq", sub(t, 0, tv, positive)) : nullptr;
    // Only the body under the two binders is translated; the first subterm's content is dropped.
    if (op == "eclass")
        return t.params().size() == 1 && isBinary(t, 2) ? over("Class", sub(t, 1, tv, positive)) : nullptr;
    if (op == "union") {
        if (!t.params().empty() || t.bterms().size() != 2 || !allBindNothing(t.bterms())) return nullptr;
        ItyP a = sub(t, 0, tv, positive);
        return a ? overTwo("+", a, sub(t, 1, tv, positive)) : nullptr;
    }
    if (op == "product") {
        if (!isPairType(t)) return nullptr;
        ItyP a = sub(t, 0, tv, positive);
        return a ? overTwo("*", a, sub(t, 1, tv, positive)) : nullptr;
    }
    if (op == "function") {
        if (!isPairType(t)) return nullptr;
        // The argument side flips the polarity. Read positively, nat -> int is refused, while in
        // (nat -> int) -> int the nat has been flipped twice and is read as Int.
        ItyP a = sub(t, 0, tv, !positive);
        if (!a) return nullptr;
        ItyP b = sub(t, 1, tv, positive);
        return b ? mkArrowIty(0, std::move(a), std::move(b)) : nullptr;
    }
    // The predicate is dropped and the base type kept. A member of the subset belongs to the base
    // type but not the reverse, hence the polarity test.
    if (op == "set")
        return positive && t.params().empty() && isBinary(t, 1) ? sub(t, 0, tv, positive) : nullptr;
    if (op == "variable") {
        const std::string* n = variableName(t);
        // Only names quantified over a universe count as types; another variable gives null.
        return n != nullptr && tv.count(*n) != 0 ? mkItyEtv(*n, 0) : nullptr;
    }
    return nullptr;
}

constantTypeMap terms2typemap(const std::vector<zarvo_term>& terms, std::ostream& out) {
    constantTypeMap map;
    for (const zarvo_term& top : terms) {
        if (top.opid().kind != "t" || !top.params().empty()) wrongFormat();
        // The first object of a name within one top-level term wins, but
        // every object is read: a later malformed one still fails.
        std::map<std::string, std::vector<lemmaResult>> own;
        for (const zarvo_bterm& b : top.bterms()) {
            if (!bindsNothing(b)) wrongFormat();
            const zarvo_term& object = b.body;
            if (!isLibraryObject(object)) {
                writeAsciiTerm(out, "", object);
                out.flush();
                wrongFormat();
            }
            // Such an object has no lemma list and leaves no entry, not even an empty one.
            if (object.bterms().size() == 2) continue;
            std::vector<lemmaResult> results = readLemmas(object);
            own.try_emplace(object.opname(), std::move(results));
        }
        // Across top-level terms the lists are kept, the earlier first.
        for (auto& [name, results] : own) map[name].push_back(std::move(results));
    }
    return map;
}

}  // namespace qx::zarvo
