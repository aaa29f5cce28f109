#include "syntax/term.h"

#include <array>
#include <cstring>
#include <new>

#include "base/block_pool.h"

namespace qx {

namespace {

struct KindInfo {
    std::string_view name;
    TermClass cls;
};

constexpr std::array<KindInfo, 119> makeKindTable() {
    std::array<KindInfo, 119> t{};
    t[0] = {"FILE_F", Cls::FILE};
#define KIND(n, name, c) t[n] = {#name, Cls::c};
#include "syntax/kinds.def"
#undef KIND
    return t;
}
constexpr auto kKinds = makeKindTable();

// The class of every byte, read once per node made: no range check.
constexpr std::array<TermClass, 256> makeClassOfKind() {
    std::array<TermClass, 256> t{};
    for (size_t k = 0; k < kKinds.size(); ++k) t[k] = kKinds[k].cls;
    return t;
}
constexpr auto kClassOfKind = makeClassOfKind();

constexpr std::array<std::string_view, 28> makeClassTable() {
    std::array<std::string_view, 28> t{};
    t[0] = "FILE";
#define TCLASS(n, name) t[n] = #name;
#include "syntax/classes.def"
#undef TCLASS
    return t;
}
constexpr auto kClasses = makeClassTable();

}  // namespace

TermClass classOfKind(uint8_t kind) { return kClassOfKind[kind]; }
std::string_view kindName(uint8_t kind) { return kind <= 118 ? kKinds[kind].name : "FILE_F"; }
std::string_view className(uint8_t cls) { return cls <= 27 ? kClasses[cls] : "FILE"; }

// Makes nodes and frees them; the only code that sees how a node's block is
// laid out: the node, then its children, its regions and its parents.
struct TermMaker {
    // Inlined into the two makers: one call per node.
    [[gnu::always_inline]] static inline TermP make(uint8_t cls, uint8_t kind, int32_t label, std::string_view value,
                                                    RegionsArg regions, RegionsArg parents, ChildrenArg children) {
        static_assert(alignof(Term) >= alignof(TermP) && alignof(TermP) >= alignof(Region));
        const size_t nc = children.size(), nr = regions.size(), np = parents.size();
        if (nc > UINT32_MAX || nr > UINT32_MAX || np > UINT32_MAX) throw std::length_error("node lists");
        const size_t childrenAt = sizeof(Term);
        const size_t regionsAt = childrenAt + nc * sizeof(TermP);
        const size_t parentsAt = regionsAt + nr * sizeof(Region);
        const size_t bytes = parentsAt + np * sizeof(Region);
        char* block = static_cast<char*>(TreeBlockPool::take(bytes));
        Term* t;
        try {
            t = new (block) Term(cls, kind, label, value);
        } catch (...) {
            TreeBlockPool::give(block, bytes);
            throw;
        }
        t->children.size_ = uint32_t(nc);
        t->regions.size_ = uint32_t(nr);
        t->parents.size_ = uint32_t(np);
        TermP* kids = reinterpret_cast<TermP*>(block + childrenAt);
        if (children.moved_) {
            for (size_t i = 0; i < nc; ++i) new (kids + i) TermP(std::move(children.moved_[i]));
        } else {
            for (size_t i = 0; i < nc; ++i) new (kids + i) TermP(children.copied_[i]);
        }
        copyRegions(reinterpret_cast<Region*>(block + regionsAt), regions.begin(), nr);
        copyRegions(reinterpret_cast<Region*>(block + parentsAt), parents.begin(), np);
        t->holders_.n_ = 1;
        TermP p;
        p.p_ = t;
        return p;
    }

    // Nearly every list is one or two regions long: no library call for those.
    [[gnu::always_inline]] static inline void copyRegions(Region* to, const Region* from, size_t n) noexcept {
        if (n == 1) {
            to[0] = from[0];
        } else if (n == 2) {
            to[0] = from[0];
            to[1] = from[1];
        } else if (n > 2) {
            std::memcpy(static_cast<void*>(to), from, n * sizeof(Region));
        }
    }

    static void freeBlock(Term* t) noexcept {
        const size_t bytes =
            sizeof(Term) + t->children.size() * sizeof(TermP) + (t->regions.size() + t->parents.size()) * sizeof(Region);
        t->~Term();
        TreeBlockPool::give(t, bytes);
    }

    // Frees t, whose last holder went, and every node below it that it held
    // alone: a loop over a list of nodes waiting to let go of their
    // children, never a recursion on the depth of the tree.
    static void release(Term* t) noexcept {
        if (t->children.empty()) return freeBlock(t);
        // Never destroyed: nodes held by static objects are released at exit.
        static std::vector<Term*>& pending = *new std::vector<Term*>;
        static bool releasing = false;
        pending.push_back(t);
        if (releasing) return;
        releasing = true;
        while (!pending.empty()) {
            Term* n = pending.back();
            pending.pop_back();
            for (const TermP& c : n->children) {
                Term* k = c.p_;
                if (k && --k->holders_.n_ == 0) {
                    if (k->children.empty())
                        freeBlock(k);
                    else
                        pending.push_back(k);
                }
            }
            // The children's holders were let go above: the block goes as it is.
            freeBlock(n);
        }
        releasing = false;
    }
};

void TermP::release(Term* t) noexcept { TermMaker::release(t); }

long TermP::use_count() const noexcept { return p_ ? long(p_->holders_.n_) : 0; }

TermP mk_term(uint8_t kind, int32_t label, std::string_view value, RegionsArg regions, RegionsArg parents,
              ChildrenArg children) {
    return TermMaker::make(classOfKind(kind), kind, label, value, regions, parents, children);
}

TermP mk_term_of_class(uint8_t cls, uint8_t kind, int32_t label, std::string_view value, RegionsArg regions,
                       RegionsArg parents, ChildrenArg children) {
    return TermMaker::make(cls, kind, label, value, regions, parents, children);
}

void appendRegion(std::string& out, const Region& r) {
    out += '(';
    out += std::to_string(r.from.line);
    out += '.';
    out += std::to_string(r.from.column);
    out += ',';
    out += std::to_string(r.to.line);
    out += '.';
    out += std::to_string(r.to.column);
    out += ')';
}

void appendRegionList(std::string& out, std::span<const Region> rs) {
    out += '[';
    for (size_t i = 0; i < rs.size(); ++i) {
        if (i) out += ',';
        appendRegion(out, rs[i]);
    }
    out += ']';
}

std::string toString_term(const Term& root) {
    // Iterative depth-first walk: a frame is a node and the index of its next child.
    std::string out;
    struct Frame {
        const Term* t;
        size_t next;
    };
    std::vector<Frame> stack;
    auto open = [&](const Term& t) {
        out += "N{kind=(";
        out += className(t.cls);
        out += ',';
        out += kindName(t.kind);
        out += "),label=";
        out += std::to_string(t.label);
        out += ",value=";
        out += t.value;
        out += ",regions=";
        appendRegionList(out, t.regions);
        out += ",parents=";
        appendRegionList(out, t.parents);
        out += ",children=[";
        stack.push_back({&t, 0});
    };
    open(root);
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next < f.t->children.size()) {
            if (f.next) out += ',';
            const Term& c = *f.t->children[f.next++];
            open(c);
        } else {
            out += "]}";
            stack.pop_back();
        }
    }
    return out;
}

}  // namespace qx
