/*
 * Compares two terms in lockstep, with an explicit stack in place of recursion. A frame holds a
 * pair of nodes and the index of the next bound term. Entering a body pushes its binder names onto
 * the pairing and coming back to the frame pops them, so variables are judged under exactly the
 * binders around them, on top of the caller's renaming.
 */
#include "zarvo/terms/alpha.h"

#include <unordered_map>
#include <vector>

namespace qx::zarvo {

bool equal_list(const std::vector<zarvo_parameter>& a, const std::vector<zarvo_parameter>& b) {
    if (&a == &b) return true;
    return a == b;
}

namespace {

// The names paired so far, in both directions, each a stack per name so
// that leaving a binder restores what it shadowed.
class Pairing {
public:
    void push(const std::string& a, const std::string& b) {
        fwd_[a].push_back(b);
        rev_[b].push_back(a);
        // Hidden pairs count too: x with y, then shadowed by x with x, is still skewed, which
        // merely costs the shortcut for shared nodes.
        if (a != b) ++skew_;
    }
    void pop(const std::string& a, const std::string& b) {
        pop(fwd_, a);
        pop(rev_, b);
        if (a != b) --skew_;
    }
    const std::string* forward(const std::string& a) const { return top(fwd_, a); }
    const std::string* backward(const std::string& b) const { return top(rev_, b); }
    // Every pair in scope joins a name to itself: a shared node equals itself.
    bool identity() const { return skew_ == 0; }

private:
    using Stacks = std::unordered_map<std::string, std::vector<std::string>>;
    static void pop(Stacks& s, const std::string& k) {
        auto it = s.find(k);
        it->second.pop_back();
        // An absent key is what marks a name as unpaired, and top() calls back() on any stack it
        // finds, so an emptied one must go.
        if (it->second.empty()) s.erase(it);
    }
    static const std::string* top(const Stacks& s, const std::string& k) {
        auto it = s.find(k);
        return it == s.end() ? nullptr : &it->second.back();
    }
    Stacks fwd_, rev_;
    long skew_ = 0;
};

bool variablesEqual(const zarvo_term& a, const zarvo_term& b, const Pairing& p) {
    const std::string& nb = dest_variable(b);
    const std::string& na = dest_variable(a);
    const std::string* fa = p.forward(na);
    const std::string* rb = p.backward(nb);
    // One direction alone misses shadowing: after the pairs x-z and y-z, x still leads forward to
    // z, but z leads back to y, so x and z differ.
    if (fa) return *fa == nb && rb && *rb == na;
    return !rb && na == nb;
}

bool sameHead(const zarvo_term& a, const zarvo_term& b) {
    return a.opname() == b.opname() && equal_list(a.params(), b.params()) &&
           a.bterms().size() == b.bterms().size();
}

}  // namespace

bool alpha_equal_terms(const zarvo_term& a0, const zarvo_term& b0, const alpha_renaming& renaming) {
    Pairing pairing;
    for (const auto& [x, y] : renaming) pairing.push(x, y);

    struct Frame {
        const zarvo_term* a;
        const zarvo_term* b;
        size_t next;
    };
    std::vector<Frame> stack;
    // Compares a pair as far as it goes without entering bodies; false ends
    // everything, a pair with bodies left to compare becomes a frame.
    auto enter = [&](const zarvo_term& a, const zarvo_term& b) {
        // Under a pair x-y, a shared node x is bound on the left and free on the right, so sharing
        // proves equality only while the names agree.
        if (a.sameNode(b) && pairing.identity()) return true;
        if (is_zarvo_variable_term(a) && is_zarvo_variable_term(b)) return variablesEqual(a, b, pairing);
        if (!sameHead(a, b)) return false;
        if (!a.bterms().empty()) stack.push_back({&a, &b, 0});
        return true;
    };
    auto unpair = [&](const zarvo_bterm& x, const zarvo_bterm& y) {
        for (size_t j = x.vars.size(); j-- > 0;) pairing.pop(x.vars[j], y.vars[j]);
    };
    if (!enter(a0, b0)) return false;
    while (!stack.empty()) {
        Frame& f = stack.back();
        const auto& as = f.a->bterms();
        const auto& bs = f.b->bterms();
        if (f.next > 0) unpair(as[f.next - 1], bs[f.next - 1]);
        if (f.next == as.size()) {
            stack.pop_back();
            continue;
        }
        const zarvo_bterm& x = as[f.next];
        const zarvo_bterm& y = bs[f.next];
        // Advanced before enter(), whose push may move the stack and leave f dangling; x and y
        // refer into the terms.
        ++f.next;
        if (x.vars.size() != y.vars.size()) return false;
        for (size_t j = 0; j < x.vars.size(); ++j) pairing.push(x.vars[j], y.vars[j]);
        if (!enter(x.body, y.body)) return false;
    }
    return true;
}

}  // namespace qx::zarvo
