#include "syntax/free_ids.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/failures.h"

namespace qx {

namespace {

[[noreturn]] void wrongFormat() { throw Impossible("wrong term format"); }

void needChildren(const Term& t, size_t n) {
    if (t.children.size() != n)
        throw Impossible("term is supposed to have " + std::to_string(n) + " children");
}

// Calls f on the value of every ID_VID node below t (t included); the
// children of an ID_VID node are not visited.
template <class F>
void forEachVid(const Term& root, F&& f) {
    std::vector<const Term*> stack{&root};
    while (!stack.empty()) {
        const Term& t = *stack.back();
        stack.pop_back();
        if (t.kind == ID_VID) {
            f(t.value.view());
            continue;
        }
        for (const auto& c : t.children) stack.push_back(c.get());
    }
}

// One walk over a tree. The bound set is a count per identifier with an undo
// log, so entering and leaving a scope costs only what the scope adds; every
// free occurrence goes straight into one accumulator, since a result is only
// ever the union of the occurrences below it.
class FreeWalk {
public:
    explicit FreeWalk(const VidSet& outer) {
        for (const auto& s : outer) ++count_[s];
    }

    void visit(const Term& t) { tasks_.push_back({Op::Term, &t, 0}); }

    void run() {
        while (!tasks_.empty()) {
            Task k = tasks_.back();
            tasks_.pop_back();
            switch (k.op) {
                case Op::Term: termStep(*k.t); break;
                case Op::Dec: decStep(*k.t); break;
                case Op::Ids: addIds(*k.t); break;
                case Op::Restore: restore(k.mark); break;
            }
        }
    }

    // A declaration or binding whose additions to the bound set stay in force.
    void decStep(const Term& d);
    void bindStep(bool recursive, const Term& b);

    IdMap takeMap() {
        // Grouping sorted occurrences fills the map in key order, one hinted
        // insertion at its end per identifier.
        std::sort(hits_.begin(), hits_.end());
        IdMap m;
        for (size_t i = 0; i < hits_.size();) {
            std::string_view id = hits_[i].first;
            std::vector<int32_t> labels;
            for (; i < hits_.size() && hits_[i].first == id; ++i) labels.push_back(hits_[i].second);
            m.emplace_hint(m.end(), std::string(id), LabelSet::fromLabels(std::move(labels)));
        }
        hits_.clear();
        return m;
    }

    // The given outer set plus what the walk left bound.
    VidSet boundAfter(const VidSet& outer) const {
        VidSet s = outer;
        for (auto id : log_) s.emplace(id);
        return s;
    }

private:
    enum class Op : uint8_t { Term, Dec, Ids, Restore };
    struct Task {
        Op op;
        const Term* t;
        size_t mark;
    };

    void termStep(const Term& t);

    void push(Op op, const Term& t) { tasks_.push_back({op, &t, 0}); }
    void pushRestore() { tasks_.push_back({Op::Restore, nullptr, log_.size()}); }

    void addIds(const Term& t) {
        forEachVid(t, [&](std::string_view id) {
            ++count_[id];
            log_.push_back(id);
        });
    }

    void restore(size_t mark) {
        while (log_.size() > mark) {
            --count_[log_.back()];
            log_.pop_back();
        }
    }

    bool isBound(std::string_view id) const {
        auto it = count_.find(id);
        return it != count_.end() && it->second > 0;
    }

    void unionChildren(const Term& t) {
        for (size_t i = t.children.size(); i-- > 0;) push(Op::Term, *t.children[i]);
    }

    // A pattern, then a body that sees the pattern's identifiers bound.
    void patExp(const Term& t) {
        needChildren(t, 2);
        pushRestore();
        push(Op::Term, *t.children[1]);
        addIds(*t.children[0]);
    }

    void msgsStep(const Term& d);

    std::unordered_map<std::string_view, int32_t> count_;
    std::vector<std::string_view> log_;
    std::vector<std::pair<std::string_view, int32_t>> hits_;  // free occurrences
    std::vector<Task> tasks_;
};

void FreeWalk::termStep(const Term& t) {
    switch (static_cast<TermClass>(t.cls)) {
        case Cls::FILE:
        case Cls::DOTS:
        case Cls::ATEXP:
        case Cls::ATOMELTS:
        case Cls::MATCH:
            unionChildren(t);
            return;
        case Cls::MRULE:
            patExp(t);
            return;
        case Cls::EXP:
            switch (t.kind) {
                case EXP_LAMBDA:
                    patExp(t);
                    return;
                case EXP_BINDING:
                    needChildren(t, 3);
                    pushRestore();
                    push(Op::Term, *t.children[2]);
                    push(Op::Ids, *t.children[1]);
                    push(Op::Term, *t.children[0]);
                    return;
                case EXP_LET:
                case EXP_LETR:
                    needChildren(t, 2);
                    pushRestore();
                    push(Op::Term, *t.children[1]);
                    bindStep(t.kind == EXP_LETR, *t.children[0]);
                    return;
                case EXP_WHERE:
                    needChildren(t, 2);
                    pushRestore();
                    push(Op::Term, *t.children[0]);
                    bindStep(false, *t.children[1]);
                    return;
                default:
                    unionChildren(t);
                    return;
            }
        case Cls::ID:
            if (t.kind == ID_VID && !isBound(t.value)) hits_.emplace_back(t.value, t.label);
            return;
        case Cls::DEC:
            pushRestore();
            decStep(t);
            return;
        case Cls::BIND:
            pushRestore();
            bindStep(false, t);
            return;
        case Cls::PROG:
            // Declarations are taken from the last to the first.
            if (t.children.empty()) return;
            pushRestore();
            for (const auto& c : t.children) push(Op::Dec, *c);
            return;
        case Cls::TATOM:
            if (t.kind == TATOM_G) {
                needChildren(t, 3);
                push(Op::Term, *t.children[2]);
            } else if (t.kind == TATOM_L) {
                needChildren(t, 4);
                push(Op::Term, *t.children[1]);
            }
            return;
        case Cls::ATOMELT:
            if (t.kind == ATOMELT_BASEL) {
                needChildren(t, 2);
                push(Op::Term, *t.children[1]);
            }
            return;
        case Cls::ARGS:
        case Cls::ARG:
        case Cls::PARAM:
        case Cls::TYPESEQSET:
        case Cls::OTYPESEQ:
        case Cls::TYPESEQ:
        case Cls::TYPEVARSEQ:
        case Cls::ATOMSL:
        case Cls::ATOMS:
        case Cls::CASEPAT:
        case Cls::TYPE:
        case Cls::PAT:
        case Cls::SCON:
            return;
        case Cls::ATPAT:
        case Cls::TYPEVAR:
            wrongFormat();
    }
    wrongFormat();  // a class byte outside the table
}

void FreeWalk::decStep(const Term& d) {
    if (d.cls != Cls::DEC) wrongFormat();
    switch (d.kind) {
        case DEC_IMPORT:
            for (const auto& c : d.children) addIds(*c);
            return;
        case DEC_SPEC:
        case DEC_TYPEOF:
        case DEC_PARSE:
        case DEC_TYFUN:
        case DEC_EQTYCON:
        case DEC_TYCON:
        case DEC_ETPARAM:
        case DEC_TYPARAM:
            return;
        case DEC_MAIN:
            needChildren(d, 1);
            push(Op::Term, *d.children[0]);
            return;
        case DEC_INFIX:
            needChildren(d, 1);
            addIds(*d.children[0]);
            return;
        case DEC_PARAM:
            needChildren(d, 2);
            addIds(*d.children[0]);
            return;
        case DEC_CONS:
            needChildren(d, 3);
            addIds(*d.children[0]);
            return;
        case DEC_OCONS:
            needChildren(d, 5);
            addIds(*d.children[0]);
            return;
        case DEC_MSGS:
            msgsStep(d);
            return;
        case DEC_LET:
        case DEC_LETR:
            needChildren(d, 1);
            bindStep(d.kind == DEC_LETR, *d.children[0]);
            return;
        default:
            wrongFormat();
    }
}

// Message declarations bind the identifiers of their headers and elements;
// nothing in them is walked for free identifiers.
void FreeWalk::msgsStep(const Term& d) {
    for (const auto& cp : d.children) {
        const Term& c = *cp;
        if (c.cls != Cls::TATOM) wrongFormat();
        if (c.kind == TATOM_C) {
            needChildren(c, 3);
            addIds(*c.children[0]);
        } else if (c.kind == TATOM_L) {
            needChildren(c, 4);
            addIds(*c.children[0]);
        } else if (c.kind == TATOM_G) {
            needChildren(c, 3);
            const Term& elts = *c.children[2];
            if (elts.kind != ATOMELTS_ELTS) wrongFormat();
            for (const auto& ep : elts.children) {
                const Term& e = *ep;
                if (e.cls != Cls::ATOMELT) wrongFormat();
                switch (e.kind) {
                    case ATOMELT_MSG:
                    case ATOMELT_BCAST:
                    case ATOMELT_SEND:
                    case ATOMELT_BASE:
                        needChildren(e, 1);
                        break;
                    case ATOMELT_BASEL:
                        needChildren(e, 2);
                        break;
                    default:
                        wrongFormat();
                }
                addIds(*e.children[0]);
            }
        } else {
            wrongFormat();
        }
    }
}

void FreeWalk::bindStep(bool recursive, const Term& b) {
    if (b.cls != Cls::BIND) wrongFormat();
    size_t n, patterns;  // children in all, and parameter children after the name
    switch (b.kind) {
        case BIND_PAT: n = 2, patterns = 0; break;
        case BIND_DEC: n = 3, patterns = 1; break;
        case BIND_TDEC: n = 4, patterns = 1; break;
        case BIND_IOP: n = 4, patterns = 2; break;
        case BIND_TIOP: n = 5, patterns = 2; break;
        default: wrongFormat();
    }
    needChildren(b, n);
    const Term& defined = *b.children[0];
    const Term& body = *b.children[n - 1];
    // The body sees the parameters, and the defined names when recursive;
    // only the defined names outlive the binding.
    push(Op::Ids, defined);
    pushRestore();
    push(Op::Term, body);
    for (size_t i = 1; i <= patterns; ++i) addIds(*b.children[i]);
    if (recursive) addIds(defined);
}

}  // namespace

VidSet getVIdentsTerm(const Term& t) {
    // The set is filled in key order, one hinted insertion per distinct
    // identifier. The identifiers of a large tree are first told apart by
    // hashing while their nodes are at hand, and only the distinct ones are
    // copied out and sorted, away from the scattered nodes.
    constexpr size_t kSmall = 4096;
    std::vector<std::string_view> found;  // views of the tree's own strings
    std::unordered_set<std::string_view> seen;
    forEachVid(t, [&](std::string_view id) {
        if (found.size() < kSmall) {
            found.push_back(id);
            return;
        }
        if (seen.empty()) seen.insert(found.begin(), found.end());
        if (seen.insert(id).second) found.push_back(id);
    });
    std::vector<std::string> ids(found.begin(), found.end());
    std::sort(ids.begin(), ids.end());
    VidSet s;
    for (auto& id : ids)
        if (s.empty() || *s.rbegin() != id) s.emplace_hint(s.end(), std::move(id));
    return s;
}

IdMap freeIdsTerm(const Term& t, const VidSet& bound) {
    FreeWalk w(bound);
    w.visit(t);
    w.run();
    return w.takeMap();
}

std::pair<IdMap, VidSet> freeIdsDec(const VidSet& bound, const Term& d) {
    FreeWalk w(bound);
    w.decStep(d);
    w.run();
    return {w.takeMap(), w.boundAfter(bound)};
}

std::pair<IdMap, VidSet> freeVIdsBinders(bool recursive, const Term& b, const VidSet& bound) {
    FreeWalk w(bound);
    w.bindStep(recursive, b);
    w.run();
    return {w.takeMap(), w.boundAfter(bound)};
}

IdMap mergeIdMaps(IdMap a, IdMap b) {
    if (a.size() < b.size()) std::swap(a, b);
    for (auto& [id, labels] : b) {
        auto it = a.find(id);
        if (it == a.end())
            a.emplace(id, std::move(labels));
        else
            it->second.unite(labels);
    }
    return a;
}

}  // namespace qx
