#include "syntax/term.h"

#include <array>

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

TermClass classOfKind(uint8_t kind) { return kind <= 118 ? kKinds[kind].cls : Cls::FILE; }
std::string_view kindName(uint8_t kind) { return kind <= 118 ? kKinds[kind].name : "FILE_F"; }
std::string_view className(uint8_t cls) { return cls <= 27 ? kClasses[cls] : "FILE"; }

Term::~Term() {
    if (children.empty()) return;
    // Take over every subtree we own alone, so that destruction never recurses
    // on the depth of the tree.
    TermList pending = std::move(children);
    while (!pending.empty()) {
        TermP t = std::move(pending.back());
        pending.pop_back();
        if (t && t.use_count() == 1 && !t->children.empty()) {
            auto& ch = const_cast<Term&>(*t).children;
            for (auto& c : ch) pending.push_back(std::move(c));
            ch.clear();
        }
    }
}

TermP mk_term(uint8_t kind, int32_t label, std::string value, RegionList regions,
              RegionList parents, TermList children) {
    return std::make_shared<Term>(classOfKind(kind), kind, label, std::move(value),
                                  std::move(regions), std::move(parents), std::move(children));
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

void appendRegionList(std::string& out, const RegionList& rs) {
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
