#include "parser/semval.h"

#include "syntax/failures.h"

namespace qx {

RuleThunk::~RuleThunk() {
    std::vector<ThunkP> pending;
    for (auto& c : captures)
        if (c.child) pending.push_back(std::move(c.child));
    while (!pending.empty()) {
        ThunkP t = std::move(pending.back());
        pending.pop_back();
        if (t && t.use_count() == 1) {
            auto& caps = const_cast<RuleThunk&>(*t).captures;
            for (auto& c : caps)
                if (c.child) pending.push_back(std::move(c.child));
        }
    }
}

static const Capture& at(const RuleThunk& t, int pos) {
    if (pos < 1 || size_t(pos) > t.captures.size())
        throw Impossible("rule value has no position " + std::to_string(pos));
    return t.captures[size_t(pos - 1)];
}

const ThunkP& RuleThunk::childPtr(int pos) const {
    const Capture& c = at(*this, pos);
    if (!(c.mask & Capture::Value) || !c.child) throw Impossible("rule value captured no child");
    return c.child;
}
const RuleThunk& RuleThunk::child(int pos) const { return *childPtr(pos); }
const std::string& RuleThunk::text(int pos) const {
    const Capture& c = at(*this, pos);
    if (!(c.mask & Capture::Value) || !c.text) throw Impossible("rule value captured no text");
    return *c.text;
}
Position RuleThunk::left(int pos) const {
    const Capture& c = at(*this, pos);
    if (!(c.mask & Capture::Left)) throw Impossible("rule value captured no left position");
    return c.left;
}
Position RuleThunk::right(int pos) const {
    const Capture& c = at(*this, pos);
    if (!(c.mask & Capture::Right)) throw Impossible("rule value captured no right position");
    return c.right;
}

}  // namespace qx
