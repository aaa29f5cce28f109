// The substitutions of one solver run (the `uni` part of its unification
// environment): type variables to types, sequence variables to sequences,
// or-variables to the alternatives still allowed, environment variables to
// environments. One record is made per run and shared by every state of it.
// Readers use find() only, so the map types may change without them.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "constraints/env.h"
#include "constraints/ity.h"
#include "syntax/label_set.h"

namespace qx {

// What an or-variable stands for: the allowed alternatives (0-based
// positions in the or-type's sequence) and the labels of that decision.
struct OrChoice {
    LabelSet labels;
    std::vector<int32_t> alternatives;
};

// A map from variable numbers, which the counters hand out densely from 1,
// to values: slots indexed by number in pages of fixed size, so that a
// lookup is two array accesses and a slot never moves once made (readers
// keep pointers to values while others are added). Negative numbers, which
// no counter makes, live beside the pages.
template <class V>
class VarMap {
public:
    struct Slot {
        int32_t first = -1;  // the number, when the slot holds a value
        uint32_t note = 0;   // see note()
        V second{};
    };
    using iterator = Slot*;
    using const_iterator = const Slot*;

    iterator end() { return nullptr; }
    const_iterator end() const { return nullptr; }
    iterator find(int32_t k) { return const_cast<Slot*>(std::as_const(*this).find(k)); }
    const_iterator find(int32_t k) const {
        if (k < 0) {
            auto it = negative_.find(k);
            return it == negative_.end() ? nullptr : &it->second;
        }
        const size_t page = size_t(k) >> kPageBits;
        if (page >= pages_.size() || !pages_[page]) return nullptr;
        const Slot& s = (*pages_[page])[size_t(k) & kPageMask];
        return s.first == k ? &s : nullptr;
    }
    bool contains(int32_t k) const { return find(k) != nullptr; }
    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }

    V& operator[](int32_t k) { return take(k).second; }
    const V& at(int32_t k) const {
        const Slot* s = find(k);
        if (!s) throw std::out_of_range("VarMap::at");
        return s->second;
    }
    V& at(int32_t k) { return const_cast<V&>(std::as_const(*this).at(k)); }
    void insert_or_assign(int32_t k, V v) { take(k).second = std::move(v); }

    // A word kept for every number, whether or not it has a value: 0 until
    // set. Setting it gives no number a value.
    uint32_t note(int32_t k) const {
        if (k < 0) {
            auto it = negativeNotes_.find(k);
            return it == negativeNotes_.end() ? 0 : it->second;
        }
        const size_t page = size_t(k) >> kPageBits;
        if (page >= pages_.size() || !pages_[page]) return 0;
        return (*pages_[page])[size_t(k) & kPageMask].note;
    }
    void setNote(int32_t k, uint32_t n) {
        if (k < 0)
            negativeNotes_[k] = n;
        else
            paged(k).note = n;
    }

private:
    // Small pages: a solve of a few units of a large program touches a few
    // numbers in each of many ranges, and each page it touches is made and
    // cleared whole.
    static constexpr unsigned kPageBits = 8;
    static constexpr size_t kPageMask = (size_t(1) << kPageBits) - 1;
    using Page = std::array<Slot, size_t(1) << kPageBits>;

    // The slot of a number that is not negative, its page made if need be.
    Slot& paged(int32_t k) {
        const size_t page = size_t(k) >> kPageBits;
        if (page >= pages_.size()) pages_.resize(page + 1);
        if (!pages_[page]) pages_[page] = std::make_unique<Page>();
        return (*pages_[page])[size_t(k) & kPageMask];
    }

    Slot& take(int32_t k) {
        Slot* s = k < 0 ? &negative_[k] : &paged(k);
        if (s->first != k) {
            s->first = k;
            ++size_;
        }
        return *s;
    }

    std::vector<std::unique_ptr<Page>> pages_;
    std::map<int32_t, Slot> negative_;
    std::map<int32_t, uint32_t> negativeNotes_;
    size_t size_ = 0;
};

// A number no earlier call gave in this process; 0 once they run out.
uint32_t freshFixEpoch();

struct Uni {
    VarMap<ItyP> tyvarSubst;
    VarMap<ItySeqP> seqvarSubst;
    VarMap<OrChoice> orvarMap;
    VarMap<EnvP> envvarSubst;

    // Values that substitution gave back are stamped with the epoch (their
    // `fixedIn`), and the type, sequence and or-variables in them are noted
    // with it in the three maps above. Substitution gives a stamped value
    // back at once, and a variable without a note occurs in no stamped
    // value, so its occurs check against a substituted type has nothing to
    // walk: a type bound deep in a nest is then not walked again at every
    // level above it. Bindings only grow, and only a new value for a noted
    // variable can change what a stamped value stands for: that starts a
    // new epoch (see willSet), which no stamp or note carries yet. Epochs
    // are unique in the process, so a stamp left by another run never
    // counts; 0 turns the stamps off.
    uint32_t fixEpoch = freshFixEpoch();

    template <class V>
    bool noted(const VarMap<V>& m, int32_t k) const {
        return m.note(k) == fixEpoch;
    }
    // To be called before m gives k a value.
    template <class V>
    void willSet(const VarMap<V>& m, int32_t k) {
        if (noted(m, k)) fixEpoch = freshFixEpoch();
    }
};

}  // namespace qx
