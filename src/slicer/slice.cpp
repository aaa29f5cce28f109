/*
 * Cuts a program down to the nodes whose labels an error holds, and collects the source regions of
 * those nodes, coloured by their part in the conflict. buildError joins the two: sliceTree makes
 * the tree with holes and programRegions the region lists, both testing labels through a Members
 * index. The walks over trees and environments keep explicit stacks, so deep nesting does not use
 * up the call stack. getLabBind stands apart: it reads an environment and gives the labels nearest
 * its binders.
 */
#include "slicer/slice.h"

#include <algorithm>

#include "constraints/ity.h"
#include "base/messages.h"

namespace qx {

char regionLetter(RegionColour c) {
    switch (c) {
    case kColourSecond: return 'P';
    case kColourFirst: return 'B';
    case kColourOther: return 'R';
    default: return 'Y';  // colours 0 and 1, and any other value
    }
}

// Dissolves one level, which is enough for holes made by finishSlice, as their lists were
// flattened when they were built. A, a hole with B and C, and an empty hole become A, B, C,
// provided neither B nor C is a declaration.
TermList flatten(const TermList& slices) {
    TermList out;
    out.reserve(slices.size());
    for (const TermP& s : slices) {
        if (s->cls != Cls::DOTS) {
            out.push_back(s);
            continue;
        }
        bool holdsDec = std::any_of(s->children.begin(), s->children.end(),
                                    [](const TermP& c) { return c->cls == Cls::DEC; });
        if (holdsDec) out.push_back(s);
        else out.insert(out.end(), s->children.begin(), s->children.end());
    }
    return out;
}

namespace {

// Membership of labels, asked once for every node of a program: a bitmap
// over the labels up to the largest one, unless the set is too sparse for it.
class Members {
public:
    // Keeps a reference, so the label set must outlive the object. After an early return bits_
    // stays empty, which tells operator() to ask the set itself.
    explicit Members(const LabelSet& labels) : labels_(labels) {
        if (labels.empty() || labels.min() < 0) return;
        size_t top = size_t(labels.max());
        // With 10 labels the limit is 640 + 1048576 = 1049216: a largest label of 1000000 gets a
        // bitmap, one of 2000000 does not.
        if (top > 64 * labels.size() + (size_t(1) << 20)) return;
        bits_.assign(top + 1, false);
        for (int32_t l : labels) bits_[size_t(l)] = true;
    }
    bool operator()(int32_t l) const {
        if (bits_.empty()) return labels_.contains(l);
        return l >= 0 && size_t(l) < bits_.size() && bits_[size_t(l)];
    }

private:
    const LabelSet& labels_;
    std::vector<bool> bits_;
};

// Holes without children are all alike: one is shared by every slice.
const TermP& emptyHole() {
    static const TermP hole = mk_term(DOTS_D, 0, "", {}, {}, {});
    return hole;
}

// Decides what a node becomes once its children are sliced. A node outside the set gives way to a
// hole with label 0. A member other than a FILE keeps one slice per child, so a lost child shows
// as a hole at its position.
TermP finishSlice(const Members& member, const TermP& node, TermList sliced) {
    const Term& t = *node;
    if (!member(t.label)) {
        TermList kept = flatten(sliced);
        if (kept.empty()) return emptyHole();
        return mk_term(DOTS_D, 0, "", {}, {}, std::move(kept));
    }
    if (t.cls == Cls::FILE) sliced = flatten(sliced);
    // Sharing grows from the leaves up: a member leaf compares two empty lists and returns itself,
    // and so does a member whose children all came back as themselves.
    if (sliced == t.children) return node;  // nothing below was left out
    return mk_term(t.kind, t.label, t.value, t.regions, t.parents, std::move(sliced));
}

}  // namespace

TermP sliceTree(const LabelSet& labels, const TermP& root) {
    // Post-order walk with an explicit stack: a frame collects the slices of
    // its node's children until the last one is done.
    struct Frame {
        const TermP* node;
        size_t next = 0;
        TermList sliced;
    };
    const Members member(labels);
    std::vector<Frame> stack;
    stack.push_back({&root, 0, {}});
    TermP result;
    while (!stack.empty()) {
        // An index, not a reference to the frame, because the push_back below may move the frames.
        // t refers to the term itself and stays valid.
        size_t top = stack.size() - 1;
        const Term& t = **stack[top].node;
        if (stack[top].next < t.children.size()) {
            const TermP* child = &t.children[stack[top].next++];
            if (stack[top].sliced.empty()) stack[top].sliced.reserve(t.children.size());
            stack.push_back({child, 0, {}});
            continue;
        }
        // The frame is used before pop_back destroys it. Its slice then joins the parent's list in
        // child order, or becomes the result at the root.
        TermP done = finishSlice(member, *stack[top].node, std::move(stack[top].sliced));
        stack.pop_back();
        if (stack.empty()) result = std::move(done);
        else stack.back().sliced.push_back(std::move(done));
    }
    return result;
}

namespace {

bool labelOfAny(const std::vector<NamedEndpoint>& list, int32_t l) {
    return std::any_of(list.begin(), list.end(), [&](const NamedEndpoint& e) { return e.label == l; });
}

RegionColour endpoints(bool first, bool second) {
    return first ? kColourFirst : second ? kColourSecond : kColourOther;
}

// The colour of a node of the slice with label l; the first endpoint is
// tested before the second.
RegionColour colourOf(const ErrorKind& kind, int32_t l) {
    // There is no catch-all, so a new error kind does not compile until it has a colour here. When
    // both endpoints carry the same label, that node gets the first colour.
    return std::visit(
        Overloaded{
            [](const ek::CIRCULARITY&) { return kColourOther; },
            [](const ek::TOPOVERLOAD&) { return kColourOther; },
            [](const ek::FREEITYVAR&) { return kColourOther; },
            [](const ek::FREEID&) { return kColourFreeId; },
            [](const ek::FREEATOMS&) { return kColourFreeId; },
            [](const ek::SYNTAXERROR&) { return kColourParse; },
            [](const ek::UNPARSABLE&) { return kColourParse; },
            [](const ek::UNREBOUNDABLE&) { return kColourParse; },
            [&](const ek::EQUALITYDEC& k) { return endpoints(l == k.label, false); },
            [&](const ek::FREEETYVAR& k) { return endpoints(l == k.label, false); },
            [&](const ek::EQTYPE& k) { return endpoints(l == k.first, l == k.second); },
            [&](const ek::CTYVARCLASH& k) {
                return endpoints(l == k.first.label, l == k.second.label);
            },
            [&](const ek::TYCONSCLASH& k) {
                return endpoints(l == k.first.label, l == k.second.label);
            },
            [&](const ek::ETYVARCLASH& k) {
                return endpoints(l == k.typeVariable.label, l == k.typeConstructor.label);
            },
            [&](const ek::ARITYCLASH& k) {
                return endpoints(l == k.first.label, l == k.second.label);
            },
            [&](const ek::OVERLOADS& k) {
                return endpoints(labelOfAny(k.first, l), labelOfAny(k.second, l));
            },
            [&](const ek::OVERLOAD& k) {
                return endpoints(l == k.typeConstructor.label, labelOfAny(k.candidates, l));
            },
        },
        kind);
}

// Appends the regions of the subtree at node to out, in pre-order.
void appendSliceRegions(bool withParents, const Term& node, const ErrorRecord& error,
                        const Members& isMember, std::vector<ColouredRegion>& out) {
    struct Item {
        const Term* t;
        // Whether the node above is in the slice; for the starting node, the caller's choice.
        bool withParents;
    };
    std::vector<Item> stack{{&node, withParents}};
    while (!stack.empty()) {
        Item it = stack.back();
        stack.pop_back();
        const Term& t = *it.t;
        bool member = isMember(t.label);
        if (member) {
            RegionColour c = colourOf(error.kind, t.label);
            for (const Region& r : t.regions) out.push_back({c, r});
            if (it.withParents)
                for (const Region& r : t.parents) out.push_back({kColourOther, r});
        }
        // Children are visited even below a node outside the set, since members may lie deeper.
        // Pushing them in reverse makes the first child the next one popped.
        for (auto c = t.children.rbegin(); c != t.children.rend(); ++c)
            stack.push_back({c->get(), member});
    }
}

}  // namespace

std::vector<ColouredRegion> sliceRegions(bool withParents, const Term& node,
                                         const ErrorRecord& error) {
    std::vector<ColouredRegion> out;
    appendSliceRegions(withParents, node, error, Members(error.labels), out);
    return out;
}

std::vector<FileRegions> programRegions(const Term& program, const ErrorRecord& error) {
    if (program.cls != Cls::PROG) msg::wrongFormatInternal.raise();
    const Members member(error.labels);
    std::vector<FileRegions> files;
    files.reserve(program.children.size());
    for (const TermP& f : program.children) {
        if (f->cls != Cls::FILE) msg::wrongFormatInternal.raise();
        FileRegions entry{{}, f->value};
        // Parents regions are allowed for each top node of a file, whether or not the FILE node's
        // own label is in the set. A file without members still gets an entry, with no regions.
        for (const TermP& dec : f->children) appendSliceRegions(true, *dec, error, member, entry.regions);
        files.push_back(std::move(entry));
    }
    return files;
}

ErrorRecord buildError(const TermP& program, const ErrorRecord& error, Counter& errorIds) {
    LabelSet labels = error.labels;
    TermP slice = sliceTree(labels, program);
    std::vector<FileRegions> regions = programRegions(*program, error);
    // programRegions raises on a malformed program; taking the id after it means that such a
    // failure uses up no id.
    int32_t id = errorIds.take();
    return ErrorRecord{id, std::move(slice), std::move(regions), error.kind, error.labels};
}

// A wrapper's label counts when a binder stands right under it. Label 5 around label 7 around a
// binder gives 7 alone, and a binder with no wrapper directly over it gives nothing.
std::vector<int32_t> getLabBind(const EnvP& root) {
    std::vector<int32_t> out;
    std::vector<const Env*> stack{root.get()};
    auto push = [&](const EnvP& e) { stack.push_back(e.get()); };
    while (!stack.empty()) {
        const Env* e = stack.back();
        stack.pop_back();
        // A wrapper with the given innermost label over body.
        auto labelled = [&](int32_t label, const EnvP& body) {
            // Under anything but a binder the label is dropped and the body is walked afresh, so
            // that a wrapper further in can supply its own.
            std::visit(Overloaded{
                           [&](const EnvBin&) { out.push_back(label); },
                           [&](const EnvFil&) { push(body); },
                           [&](const EnvDep&) { push(body); },
                           [&](const EnvDeps&) { push(body); },
                           [&](const EnvLoc&) { push(body); },
                           [&](const EnvSet&) { push(body); },
                           [&](const EnvApp&) { push(body); },
                           [&](const EnvPol&) { push(body); },
                           [&](const EnvCst&) { push(body); },
                           [](const EnvNul&) {}, [](const EnvSub&) {},
                           [](const EnvAcc&) {}, [](const EnvVar&) {},
                           [](const EnvLab&) {}, [](const EnvMrk&) {},
                           [](const EnvTof&) {}, [](const EnvOvl&) {},
                           [](const EnvErr&) {}, [](const EnvOve&) {},
                       },
                       body->v);
        };
        // Where a wrapper has several labels the smallest stands for them: 3 and 9 right over a
        // binder give 3.
        std::visit(
            Overloaded{
                [&](const EnvDep& d) { labelled(d.label, d.env); },
                [&](const EnvDeps& d) { labelled(d.labels.min(), d.env); },
                [&](const EnvFil& f) { push(f.env); },
                [&](const EnvLoc& l) {
                    // The body is pushed first so that the labels of local come out before it.
                    push(l.body);
                    push(l.local);
                },
                [&](const EnvApp& a) {
                    push(a.second);
                    push(a.first);
                },
                [&](const EnvSet& s) {
                    for (auto it = s.envs.rbegin(); it != s.envs.rend(); ++it) push(*it);
                },
                [&](const EnvPol& p) { push(p.env); },
                [&](const EnvCst& c) {
                    // A constraint of another sort than CsEnv adds no labels.
                    if (const CsEnv* ce = std::get_if<CsEnv>(&c.cst)) push(ce->env);
                },
                [](const EnvBin&) {}, [](const EnvNul&) {}, [](const EnvSub&) {},
                [](const EnvAcc&) {}, [](const EnvVar&) {}, [](const EnvLab&) {},
                [](const EnvMrk&) {}, [](const EnvTof&) {}, [](const EnvOvl&) {},
                [](const EnvErr&) {}, [](const EnvOve&) {},
            },
            e->v);
    }
    return out;
}

}  // namespace qx
