/*
 * Lists the parameters that occur free in a term. Walk pops tasks from its own stack: Visit looks
 * at a node and pushes work for its children, while BindPattern, BindNames and Unbind open and
 * close scopes between those visits. The stack is last in, first out, so each push order below is
 * the reverse of the order in which things happen. The bound names form a matching stack, which is
 * why an Unbind needs only a number and no names.
 */
#include <ostream>
#include <unordered_map>
#include <variant>

#include "base/failures.h"
#include "simplify/nodes.h"
#include "translate/fresh.h"
#include "translate/library_objects.h"

namespace qx::tr {

namespace {

[[noreturn]] void notTransformed() { throw Impossible("this term should have been transformed"); }

bool isIdentifierLeaf(const Term& n) {
    return n.children.empty() && (n.kind == ID_TYVAR || n.kind == ID_TYCON || n.kind == ID_VID);
}

std::string identifierOf(const Term& n) {
    if (!isIdentifierLeaf(n)) throw Impossible("term is not an identifier");
    return n.value;
}

// The identifier that a binding without parameters binds, after the checks
// on its shape.
std::string boundByBindDec(const Term& b) {
    const Term& params = *b.children[1];
    // A binding that still has parameters of its own is refused, because the walk would not know
    // to bind them.
    if (params.kind != PARAM_P || !params.children.empty()) notTransformed();
    return identifierOf(*b.children[0]);
}

bool isBindDec(const Term& b) { return b.kind == BIND_DEC && b.children.size() == 3; }

// The walk keeps its own stack, so that long chains (a list of many
// elements becomes a deep spine of applications) need no deep recursion.
// Bound names are counted, since a name may be bound again inside its
// own scope.
struct Visit {
    const Term* node;
};
struct Unbind {
    size_t count;  // names to take off the bound stack
};
struct BindPattern {  // the pattern's name is bound over `scope`
    const Term* pattern;
    int code;
    const Term* scope;
};
struct BindNames {  // held names bound from here until the matching Unbind
    size_t slot;
};
using Task = std::variant<Visit, Unbind, BindPattern, BindNames>;

class Walk {
public:
    Walk(const ParameterTypes& p, std::ostream& o) : params_(p), out_(o) {}

    std::vector<std::string> run(const Term& body) {
        tasks_.push_back(Visit{&body});
        while (!tasks_.empty()) {
            Task t = std::move(tasks_.back());
            tasks_.pop_back();
            std::visit(Overloaded{
                           [&](const Visit& v) { visit(*v.node); },
                           [&](const Unbind& u) {
                               // A name bound twice has count 2 and is still bound after the inner
                               // scope closes. The entry must go at zero, because visit tests only
                               // whether one exists.
                               for (size_t i = 0; i < u.count; ++i) {
                                   auto it = boundCount_.find(boundStack_.back());
                                   if (--it->second == 0) boundCount_.erase(it);
                                   boundStack_.pop_back();
                               }
                           },
                           [&](const BindPattern& b) {
                               // The name becomes bound only when this task is popped. Unbind is
                               // pushed under the visit, so it runs once the whole scope has been
                               // walked.
                               std::string x = getPatIdent(*b.pattern, b.code, out_);
                               bind(std::move(x));
                               tasks_.push_back(Unbind{1});
                               tasks_.push_back(Visit{b.scope});
                           },
                           [&](const BindNames& b) {
                               // The task holds an index, not a pointer, because held_ may grow
                               // and move its elements while the task waits.
                               for (auto& x : held_[b.slot]) bind(std::move(x));
                               held_[b.slot] = {};
                           },
                       },
                       t);
        }
        return std::move(found_);
    }

private:
    void bind(std::string x) {
        ++boundCount_[x];
        boundStack_.push_back(std::move(x));
    }
    void visit(const Term& n) {
        const size_t k = n.children.size();
        if (k == 0) {
            // Each free occurrence is added, so a parameter used twice appears twice in the
            // result.
            if (n.kind == ID_VID && params_.count(n.value) && !boundCount_.count(n.value)) found_.push_back(n.value);
            return;
        }
        if (n.kind == EXP_LAMBDA && k == 2) {
            std::string x = getPatIdent(*n.children[0], 2, out_);
            bind(std::move(x));
            tasks_.push_back(Unbind{1});
            tasks_.push_back(Visit{n.children[1].get()});
            return;
        }
        if (n.kind == EXP_BINDING && k == 3) {
            // children[0] lies outside the scope of the pattern. Its visit is on top of the stack
            // and is finished before the name is bound.
            tasks_.push_back(BindPattern{n.children[1].get(), 3, n.children[2].get()});
            tasks_.push_back(Visit{n.children[0].get()});
            return;
        }
        if (n.kind == EXP_LET && k == 2) {
            const Term& b = *n.children[0];
            const Term* body = n.children[1].get();
            if (isBindDec(b)) {
                std::string x = boundByBindDec(b);
                letScope({std::move(x)}, b.children[2].get(), body);
                return;
            }
            if (b.kind == BIND_PAT && b.children.size() == 2) {
                letScope(patternNames(*b.children[0]), b.children[1].get(), body);
                return;
            }
            notTransformed();
        }
        if (n.kind == EXP_LETR && k == 2) {
            const Term& b = *n.children[0];
            if (!isBindDec(b)) notTransformed();
            // The name covers its own bound expression as well as the body, so it is bound before
            // either is visited. The body is on top and walked first, so its parameters come first
            // in the result.
            bind(boundByBindDec(b));
            tasks_.push_back(Unbind{1});
            tasks_.push_back(Visit{b.children[2].get()});
            tasks_.push_back(Visit{n.children[1].get()});
            return;
        }
        // Pushed from last to first, so that the children are visited in source order.
        for (size_t i = k; i-- > 0;) tasks_.push_back(Visit{n.children[i].get()});
    }

    // The bound expression with the names as they are, then the body with
    // `names` bound.
    void letScope(std::vector<std::string> names, const Term* expression, const Term* body) {
        // For let x = x in x with x a parameter, the expression is walked first and reports x;
        // then BindNames binds x, the body's x is skipped, and Unbind ends the scope.
        tasks_.push_back(Unbind{names.size()});
        tasks_.push_back(Visit{body});
        held_.push_back(std::move(names));
        tasks_.push_back(BindNames{held_.size() - 1});
        tasks_.push_back(Visit{expression});
    }

    std::vector<std::string> patternNames(const Term& pattern) {
        if (pattern.kind != PAT_ATPAT || pattern.children.size() != 1) notTransformed();
        const Term& a = *pattern.children[0];
        std::vector<std::string> names;
        if (a.kind == ATPAT_TUPLE) {
            // An empty tuple yields no names; letScope then pushes Unbind{0}, which takes nothing
            // off.
            for (const TermP& e : a.children) names.push_back(getPatIdent(*e, 1, out_));
            return names;
        }
        if (a.kind == ATPAT_ID && a.children.size() == 1) {
            names.push_back(identifierOf(*a.children[0]));
            return names;
        }
        simp::dumpFailure(out_, a, "this term should have been transformed", true);
    }

    const ParameterTypes& params_;
    std::ostream& out_;
    std::vector<Task> tasks_;
    std::vector<std::vector<std::string>> held_;  // names of pattern lets, until bound
    std::unordered_map<std::string, size_t> boundCount_;
    std::vector<std::string> boundStack_;
    std::vector<std::string> found_;
};

}  // namespace

std::vector<std::string> freeParamsTerm(const Term& body, const ParameterTypes& parameters, std::ostream& out) {
    // A new Walk serves each call, since run moves its result out.
    return Walk(parameters, out).run(body);
}

}  // namespace qx::tr
