#include "parser/semval.h"

#include <iterator>

#include "base/failures.h"
#include "parser/parse_stack.h"

namespace qx {

namespace {

// Lets go of every pointer on list, and of those that letting go puts on it
// in turn, one after the other: only the outermost caller does the work, so
// that nested releases never recurse.
template <class P>
void releaseInTurn(std::vector<P>& list, bool& active) {
    if (active) return;
    active = true;
    while (!list.empty()) {
        P p = std::move(list.back());
        list.pop_back();
        p.reset();
    }
    active = false;
}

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
    releaseInTurn(h.stacks, h.releasing);
}

// Values waiting to be let go by the outermost release (RuleThunk::
// releaseCaptures). One list for every release, like the pool the values
// come from (the work runs on one thread at a time). Constant-initialised,
// so that no release checks a guard, and never destroyed, since values held
// by static objects are released at exit.
struct Releases {
    union {
        std::vector<ThunkP> pending;
    };
    bool active = false;
    constexpr Releases() : pending() {}
    ~Releases() {}
};
constinit Releases releases;

// A reduction's value with its captures in its own block. The captures are
// empty once released, so they need no destructor of their own.
template <size_t N>
struct InlineThunk : RuleThunk {
    alignas(Capture) unsigned char slots[N * sizeof(Capture)];
    InlineThunk(int16_t r, ActionContext* k) {
        rule = r;
        cells = k;
        Capture* c = reinterpret_cast<Capture*>(slots);
        for (size_t i = 0; i < N; ++i) new (c + i) Capture;
        useCaptures(c, uint16_t(N));
    }
    ~InlineThunk() {
        // Most values go inside a release, which only wants their children
        // (and such a value holds no run).
        Releases& r = releases;
        if (r.active) {
            emptyCaptures(r.pending);
        } else {
            releaseCaptures();
        }
        useCaptures(nullptr, 0);  // nothing left for the base to release
    }
};

}  // namespace

SharedErased<RuleThunk> makeRuleThunk(int16_t rule, size_t count, ActionContext* cells) {
    // A switch rather than a table of makers, so that each is made in place.
    switch (count) {
    case 0: return makePooledErased<RuleThunk>(rule, std::vector<Capture>{}, cells);
#define QX_INLINE_THUNK(n) \
    case n: return makePooledErased<InlineThunk<n>>(rule, cells);
    QX_INLINE_THUNK(1) QX_INLINE_THUNK(2) QX_INLINE_THUNK(3) QX_INLINE_THUNK(4) QX_INLINE_THUNK(5) QX_INLINE_THUNK(6)
    QX_INLINE_THUNK(7) QX_INLINE_THUNK(8) QX_INLINE_THUNK(9) QX_INLINE_THUNK(10) QX_INLINE_THUNK(11) QX_INLINE_THUNK(12)
    QX_INLINE_THUNK(13) QX_INLINE_THUNK(14) QX_INLINE_THUNK(15) QX_INLINE_THUNK(16)
#undef QX_INLINE_THUNK
    default: throw Impossible("rule value with " + std::to_string(count) + " captures");
    }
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
    // Children shared with others are let go at once (that frees nothing);
    // one held here alone goes to the list, and its destructor, run by the
    // loop below, comes back here only to add its own children: one level
    // deep, however long the chain.
    Releases& r = releases;
    emptyCaptures(r.pending);
    if (rule == kDeferredRule) [[unlikely]] {
        DeferredRun& d = static_cast<DeferredThunk&>(*this).run;
        if (d.value && d.value.use_count() == 1) r.pending.push_back(std::move(d.value));
        d.value.reset();
        releaseStack(std::move(d.top));
    }
    releaseInTurn(r.pending, r.active);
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
