/*
 * Answers identifier questions about a syntax tree without recursing on its depth: both walks keep
 * their own stack of pointers into the caller's tree. One walk collects the names that import
 * declarations list; the other takes such names and prunes the tree to the declarations that
 * mention them. Neither looks inside a declaration for further ones. The input tree is left
 * unchanged, and a malformed identifier in a relevant declaration throws Impossible, which ends
 * the query without a partial answer.
 */
#include "syntax/queries.h"

#include <string_view>
#include <unordered_set>

#include "base/failures.h"

namespace qx {

bool isIdentLeaf(const Term& t) {
    return t.cls == Cls::ID && (t.kind == ID_TYVAR || t.kind == ID_TYCON || t.kind == ID_VID) &&
           t.children.empty();
}

namespace {

[[noreturn]] void notAnIdentifier() { throw Impossible("term is not an identifier"); }

}  // namespace

std::vector<std::string> getImports(const Term& root) {
    std::vector<std::string> out;
    // Pre-order, left to right: children are pushed last first.
    std::vector<const Term*> stack{&root};
    while (!stack.empty()) {
        const Term& t = *stack.back();
        stack.pop_back();
        if (t.cls == Cls::DEC) {
            if (t.kind != DEC_IMPORT) continue;
            for (const auto& c : t.children) {
                if (!isIdentLeaf(*c)) notAnIdentifier();
                out.push_back(c->value);
            }
            continue;
        }
        for (size_t i = t.children.size(); i-- > 0;) stack.push_back(t.children[i].get());
    }
    return out;
}

namespace {

struct DecSelector {
    // Views into the strings of the caller's import list, so the selector must not outlive that
    // list.
    std::unordered_set<std::string_view> names;

    bool named(const Term& d, size_t child) const {
        const Term& c = *d.children[child];
        return names.count(c.value) != 0;
    }

    // Whether a declaration is kept whole; only the four constant forms can be.
    bool selects(const Term& d) const {
        // Positions of the names to compare; they differ only for DEC_EQTYCON, where a match on
        // child 1 or child 2 is enough. The child count is tested before any indexing, and a wrong
        // count means not selected rather than an error.
        size_t first, second;
        switch (d.kind) {
            case DEC_CONS:
                if (d.children.size() != 3) return false;
                first = second = 0;
                break;
            case DEC_OCONS:
                if (d.children.size() != 5) return false;
                first = second = 0;
                break;
            case DEC_TYCON:
                if (d.children.size() != 3) return false;
                first = second = 1;
                break;
            case DEC_EQTYCON:
                if (d.children.size() != 4) return false;
                first = 1;
                second = 2;
                break;
            default:
                return false;
        }
        // Both names must be identifiers before either is compared.
        if (!isIdentLeaf(*d.children[first]) || !isIdentLeaf(*d.children[second])) notAnIdentifier();
        return named(d, first) || named(d, second);
    }
};

}  // namespace

std::optional<TermP> getDecIdent(const TermP& root, const std::vector<std::string>& imports) {
    DecSelector sel;
    for (const auto& s : imports) sel.names.insert(s);

    // Post-order walk; each frame gathers the kept children of its node.
    struct Frame {
        const TermP* node;
        size_t next = 0;
        TermList kept;
        bool same = true;  // every child kept unchanged so far
    };
    std::vector<Frame> stack;
    std::optional<TermP> result;

    // The outcome of one node: handed to its parent, or the result at the top.
    auto deliver = [&](const TermP& from, std::optional<TermP> r) {
        if (stack.empty()) {
            result = std::move(r);
            return;
        }
        Frame& p = stack.back();
        // This compares node pointers, not contents. A dropped or rebuilt child clears the flag,
        // so a change below forces new nodes all the way up to the root.
        if (!r || *r != from) p.same = false;
        if (r) p.kept.push_back(std::move(*r));
    };
    auto enter = [&](const TermP& t) {
        if (t->cls == Cls::DEC) {
            deliver(t, sel.selects(*t) ? std::optional<TermP>(t) : std::nullopt);
            return;
        }
        stack.push_back(Frame{&t, 0, {}, true});
    };

    enter(root);
    while (!stack.empty()) {
        Frame& f = stack.back();
        const Term& t = **f.node;
        if (f.next < t.children.size()) {
            // Entering may grow the stack and move its frames, so the index advances before the
            // call and f is not used after it.
            enter(t.children[f.next++]);
            continue;
        }
        const TermP& self = *f.node;
        // An unchanged node is shared with the input. With children A, B, C and B dropped, a new
        // node takes A and C and keeps the other fields. This must precede the pop, which destroys
        // kept; self refers into the tree and survives it.
        TermP r = f.same ? self
                         : mk_term(t.kind, t.label, t.value, t.regions, t.parents, std::move(f.kept));
        stack.pop_back();
        deliver(self, std::move(r));
    }
    return result;
}

}  // namespace qx
