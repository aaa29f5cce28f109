#include "parser/semval.h"

#include <iterator>

#include "parser/parse_stack.h"
#include "syntax/failures.h"

namespace qx {

namespace {

// Stacks held by deferred runs. A stack's values hold thunks, and a
// deferred thunk holds a stack again: releasing them one inside the other
// would recurse as deep as such runs nest. The outermost release on a
// thread frees them one after the other instead.
struct HeldStacks {
    std::vector<StackP> stacks;
    bool releasing = false;
};
thread_local HeldStacks heldStacks;

void releaseStack(StackP s) {
    if (!s) return;
    HeldStacks& h = heldStacks;
    h.stacks.push_back(std::move(s));
    if (h.releasing) return;
    h.releasing = true;
    while (!h.stacks.empty()) {
        StackP p = std::move(h.stacks.back());
        h.stacks.pop_back();
        p.reset();
    }
    h.releasing = false;
}

// A reduction's value with its captures in its own block.
template <size_t N>
struct InlineThunk : RuleThunk {
    Capture slots[N];
    InlineThunk(int16_t r, ActionContext* k) {
        rule = r;
        cells = k;
        useCaptures(slots, uint16_t(N));
    }
    ~InlineThunk() {
        releaseCaptures();
        useCaptures(nullptr, 0);  // nothing left for the base to release
    }
};

template <size_t N>
Shared<RuleThunk> makeInline(int16_t rule, ActionContext* cells) {
    return makePooled<InlineThunk<N>>(rule, cells);
}

}  // namespace

Shared<RuleThunk> makeRuleThunk(int16_t rule, size_t count, ActionContext* cells) {
    using Maker = Shared<RuleThunk> (*)(int16_t, ActionContext*);
    static constexpr Maker makers[] = {
        [](int16_t r, ActionContext* k) -> Shared<RuleThunk> { return makePooled<RuleThunk>(r, std::vector<Capture>{}, k); },
        makeInline<1>, makeInline<2>, makeInline<3>, makeInline<4>, makeInline<5>, makeInline<6>, makeInline<7>,
        makeInline<8>, makeInline<9>, makeInline<10>, makeInline<11>, makeInline<12>, makeInline<13>, makeInline<14>,
        makeInline<15>, makeInline<16>};
    if (count >= std::size(makers)) throw Impossible("rule value with " + std::to_string(count) + " captures");
    return makers[count](rule, cells);
}

RuleThunk::RuleThunk(int16_t r, std::vector<Capture> c, ActionContext* k) : rule(r), cells(k) {
    if (c.empty()) return;
    if (c.size() > UINT16_MAX) throw Impossible("rule value with too many captures");
    captures_ = new Capture[c.size()];
    owned_ = true;
    count_ = uint16_t(c.size());
    std::move(c.begin(), c.end(), captures_);
}

void RuleThunk::releaseCaptures() noexcept {
    // One list for every release, like the pool the values come from (the
    // work runs on one thread at a time); never destroyed, since values held
    // by static objects are released at exit. Children shared with others
    // are let go at once (that frees nothing); one held here alone goes to
    // the list, and its destructor, run by the loop below, comes back here
    // only to add its own children: one level deep, however long the chain.
    static std::vector<ThunkP>& pending = *new std::vector<ThunkP>;
    static bool releasing = false;
    for (Capture& c : captures()) c.release(pending);
    if (rule == kDeferredRule) {
        DeferredRun& d = static_cast<DeferredThunk&>(*this).run;
        if (d.value && d.value.use_count() == 1) pending.push_back(std::move(d.value));
        d.value.reset();
        releaseStack(std::move(d.top));
    }
    if (releasing) return;
    releasing = true;
    while (!pending.empty()) {
        ThunkP t = std::move(pending.back());
        pending.pop_back();
        t.reset();
    }
    releasing = false;
}

DeferredThunk::~DeferredThunk() {
    // What it held goes the way of any value's children.
    releaseCaptures();
    rule = -1;
}

RuleThunk::~RuleThunk() {
    if (count_) releaseCaptures();
    if (owned_) delete[] captures_;
}

void RuleThunk::noPosition(int pos) { throw Impossible("rule value has no position " + std::to_string(pos)); }
void RuleThunk::missing(const char* what) { throw Impossible(std::string("rule value captured no ") + what); }

}  // namespace qx
