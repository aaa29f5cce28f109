#include "slicer/unit_verdicts.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <queue>
#include <unordered_set>
#include <utility>

#include "base/depth_guard.h"
#include "constraints/ity.h"
#include "solver/open_vars.h"
#include "solver/subst.h"

namespace qx {

namespace {

// The text of a summary's entries, types up to the numbering of their
// variables (each scheme numbered afresh: a closed scheme shares no
// variable with another) and without labels.
class KindText {
public:
    std::string out;
    bool ok = true;

    void summary(const TycSummary& s) {
        out += s.marker ? 'm' : '-';
        for (const IeTyvars* m : {&s.monBefore, &s.monSince, s.monAfter.get()}) {
            if (!m) {
                out += '_';
                continue;
            }
            num(int64_t(m->explicitTyvars.size()));
            num(int64_t(m->implicitTyvars.size()));
        }
        for (const EnvP& p : s.pieces) {
            out += '|';
            piece(p, s.marker);
            if (!ok) return;
        }
    }

private:
    std::unordered_map<int32_t, int32_t> tyVars_, orVars_, seqVars_;

    void num(int64_t v) {
        out += std::to_string(v);
        out += ',';
    }
    void name(const std::string& s) {
        num(int64_t(s.size()));
        out += s;
    }
    static int32_t renamed(std::unordered_map<int32_t, int32_t>& m, int32_t v) {
        return m.try_emplace(v, int32_t(m.size())).first->second;
    }
    void fresh() {
        tyVars_.clear();
        orVars_.clear();
        seqVars_.clear();
    }

    void piece(const EnvP& p, std::optional<int32_t> marker) {
        std::vector<const Env*> todo{p.get()};
        while (ok && !todo.empty()) {
            const Env* e = todo.back();
            todo.pop_back();
            std::visit(Overloaded{
                           [](const EnvNul&) {},
                           [&](const EnvMrk& k) { out += marker && *marker == k.marker ? "M*" : "M"; },
                           [&](const EnvDep& d) { todo.push_back(d.env.get()); },
                           [&](const EnvDeps& d) { todo.push_back(d.env.get()); },
                           [&](const EnvApp& a) {
                               out += '(';
                               todo.push_back(a.second.get());
                               todo.push_back(a.first.get());
                           },
                           [&](const EnvBin& b) { binder(b); },
                           [&](const auto&) { ok = false; },
                       },
                       e->v);
        }
    }

    void binder(const EnvBin& b) {
        out += b.origin == Origin::PRELUDE ? 'P' : 'U';
        std::visit(Overloaded{
                       [&](const BindVid& v) {
                           out += 'V';
                           name(v.id);
                           scheme(v.scheme);
                       },
                       [&](const BindAtm& a) {
                           out += 'A';
                           name(a.id);
                           scheme(a.scheme);
                       },
                       [&](const BindTyc& c) {
                           out += 'T';
                           name(c.id);
                           fresh();
                           ity(c.fn.ity);
                           seq(c.fn.params);
                           bound(*c.fn.bound);
                       },
                       [&](const BindTyv&) { ok = false; },
                   },
                   b.binder());
    }

    void scheme(const Scheme& s) {
        const auto* poly = std::get_if<VPoly>(&s);
        if (!poly || !poly->deferred->empty()) {
            ok = false;
            return;
        }
        fresh();
        ity(poly->ity);
        bound(*poly->bound);
    }

    // After the type: its variables are numbered by then. A bound variable
    // that the type does not hold changes nothing an instance does.
    void bound(const Bound& b) {
        auto listed = [&](const std::set<int32_t>& vars, std::unordered_map<int32_t, int32_t>& m) {
            std::vector<int32_t> r;
            for (int32_t v : vars)
                if (auto it = m.find(v); it != m.end()) r.push_back(it->second);
            std::sort(r.begin(), r.end());
            out += '[';
            for (int32_t v : r) num(v);
            out += ']';
        };
        listed(b.tyVars, tyVars_);
        listed(b.orVars, orVars_);
        out += '[';
        for (const std::string& e : b.etvs) name(e);
        out += ']';
    }

    void ity(const ItyP& t) {
        ensureStackRoom();
        std::visit(Overloaded{
                       [&](const ItyVar& v) {
                           // An open variable is the unit's own, shared by
                           // every binder that holds it.
                           out += isOpenVar(v.var) ? 'r' : 'v';
                           num(v.var == 0 ? -1 : isOpenVar(v.var) ? int64_t(openIndex(v.var)) : renamed(tyVars_, v.var));
                           out += v.eq.isEq() ? 'e' : 'n';
                       },
                       [&](const ItyEtv& e) {
                           out += 'x';
                           name(e.name.str());
                       },
                       [&](const ItyConApp& c) {
                           out += 'c';
                           con(c.con);
                           seq(c.seq);
                       },
                       [&](const ItyOr& o) {
                           out += 'o';
                           num(renamed(orVars_, o.choice.orVar));
                           seq(o.choice.seq);
                       },
                       [&](const ItyDep& d) { ity(d.ity); },
                   },
                   t->v);
    }

    void con(ItyConP c) {
        while (auto* d = std::get_if<ItyConDep>(&c->v)) c = d->con;
        const auto& n = std::get<ItyConNam>(c->v);
        out += 'k';
        name(n.name);
        out += n.eq ? 'e' : 'n';
    }

    void seq(const ItySeqP& s) {
        ensureStackRoom();
        std::visit(Overloaded{
                       [&](const ItySeqSeq& x) {
                           out += 's';
                           num(int64_t(x.items.size()));
                           for (const ItyP& i : x.items) ity(i);
                       },
                       [&](const ItySeqVar& v) {
                           out += isOpenVar(v.var) ? 'R' : 'q';
                           num(isOpenVar(v.var) ? int64_t(openIndex(v.var)) : renamed(seqVars_, v.var));
                       },
                       [&](const ItySeqDep& d) { seq(d.seq); },
                   },
                   s->v);
    }
};

// Whether every lookup of what summary b leaves is one of what summary a
// leaves as well, a's entries being as general as b's or more: the same
// entries in the same order, each scheme of a matching b's (a's bound
// variables standing for parts of b's type, b's taken as constants). Or
// types, sequence variables and type constructors are only matched where
// they are the same node.
class AtLeastAsGeneral {
public:
    bool summaries(const TycSummary& a, const TycSummary& b) {
        if (a.pieces.size() != b.pieces.size() || a.marker.has_value() != b.marker.has_value() ||
            !a.openTy.empty() || !a.openSeq.empty() || !b.openTy.empty() || !b.openSeq.empty())
            return false;
        if (!sameMon(a.monBefore, b.monBefore) || !sameMon(a.monSince, b.monSince) ||
            (a.monAfter == nullptr) != (b.monAfter == nullptr) || (a.monAfter && !sameMon(*a.monAfter, *b.monAfter)))
            return false;
        for (size_t i = 0; i < a.pieces.size(); ++i)
            if (!piece(a.pieces[i], a.marker, b.pieces[i], b.marker)) return false;
        return true;
    }

private:
    std::unordered_map<int32_t, const Ity*> subst_;  // a's bound variables
    const Bound* bound_ = nullptr;                   // a's bound

    static bool sameMon(const IeTyvars& x, const IeTyvars& y) {
        if (x.explicitTyvars.size() != y.explicitTyvars.size() || x.implicitTyvars.size() != y.implicitTyvars.size())
            return false;
        return std::equal(x.explicitTyvars.begin(), x.explicitTyvars.end(), y.explicitTyvars.begin(),
                          [](const auto& p, const auto& q) { return p.first == q.first; }) &&
               std::equal(x.implicitTyvars.begin(), x.implicitTyvars.end(), y.implicitTyvars.begin(),
                          [](const auto& p, const auto& q) { return p.first == q.first; });
    }
    static const Env* bare(const Env* e) {
        for (;;) {
            if (auto* d = std::get_if<EnvDep>(&e->v)) e = d->env.get();
            else if (auto* ds = std::get_if<EnvDeps>(&e->v)) e = ds->env.get();
            else return e;
        }
    }
    static const Ity* bare(const Ity* t) {
        while (auto* d = std::get_if<ItyDep>(&t->v)) t = d->ity.get();
        return t;
    }
    static const ItySeq* bare(const ItySeq* s) {
        while (auto* d = std::get_if<ItySeqDep>(&s->v)) s = d->seq.get();
        return s;
    }
    static const ItyConNam& name(ItyConP c) {
        while (auto* d = std::get_if<ItyConDep>(&c->v)) c = d->con;
        return std::get<ItyConNam>(c->v);
    }

    bool piece(const EnvP& pa, std::optional<int32_t> ma, const EnvP& pb, std::optional<int32_t> mb) {
        std::vector<std::pair<const Env*, const Env*>> todo{{pa.get(), pb.get()}};
        while (!todo.empty()) {
            auto [x, y] = todo.back();
            todo.pop_back();
            x = bare(x);
            y = bare(y);
            if (x->v.index() != y->v.index()) return false;
            if (std::holds_alternative<EnvNul>(x->v)) continue;
            if (auto* k = std::get_if<EnvMrk>(&x->v)) {
                const auto& l = std::get<EnvMrk>(y->v);
                if ((ma && *ma == k->marker) != (mb && *mb == l.marker)) return false;
                continue;
            }
            if (auto* ap = std::get_if<EnvApp>(&x->v)) {
                const auto& bp = std::get<EnvApp>(y->v);
                todo.emplace_back(ap->first.get(), bp.first.get());
                todo.emplace_back(ap->second.get(), bp.second.get());
                continue;
            }
            auto* bx = std::get_if<EnvBin>(&x->v);
            if (!bx) return false;
            const auto& by = std::get<EnvBin>(y->v);
            if (bx->origin != by.origin || bx->binder().index() != by.binder().index()) return false;
            const Scheme* sx = nullptr;
            const Scheme* sy = nullptr;
            if (auto* v = std::get_if<BindVid>(&bx->binder())) {
                const auto& w = std::get<BindVid>(by.binder());
                if (v->id != w.id) return false;
                sx = &v->scheme;
                sy = &w.scheme;
            } else if (auto* a = std::get_if<BindAtm>(&bx->binder())) {
                const auto& c = std::get<BindAtm>(by.binder());
                if (a->id != c.id) return false;
                sx = &a->scheme;
                sy = &c.scheme;
            } else if (x != y) {
                return false;
            }
            if (sx && !scheme(*sx, *sy)) return false;
        }
        return true;
    }
    bool scheme(const Scheme& x, const Scheme& y) {
        auto* a = std::get_if<VPoly>(&x);
        auto* b = std::get_if<VPoly>(&y);
        if (!a || !b || !a->deferred->empty() || !b->deferred->empty() || !a->bound->orVars.empty() ||
            !b->bound->orVars.empty())
            return false;
        subst_.clear();
        bound_ = a->bound.get();
        return ity(a->ity.get(), b->ity.get());
    }
    bool ity(const Ity* x, const Ity* y) {
        ensureStackRoom();
        x = bare(x);
        y = bare(y);
        if (auto* v = std::get_if<ItyVar>(&x->v)) {
            // The dummy type asks nothing of its uses.
            if (v->var == 0) return true;
            if (!bound_->tyVars.count(v->var)) {
                auto* w = std::get_if<ItyVar>(&y->v);
                return w && w->var == v->var && w->eq == v->eq;
            }
            if (v->eq != kNeq) {
                auto* w = std::get_if<ItyVar>(&y->v);
                if (!w || w->var == 0 || w->eq != v->eq) return false;
            }
            if (auto* w = std::get_if<ItyVar>(&y->v); w && w->var == 0) return false;
            auto [it, fresh] = subst_.try_emplace(v->var, y);
            return fresh || same(it->second, y);
        }
        if (auto* e = std::get_if<ItyEtv>(&x->v)) {
            auto* f = std::get_if<ItyEtv>(&y->v);
            return f && f->name.str() == e->name.str();
        }
        if (auto* c = std::get_if<ItyConApp>(&x->v)) {
            auto* d = std::get_if<ItyConApp>(&y->v);
            if (!d) return false;
            const ItyConNam &n = name(c->con), &m = name(d->con);
            if (n.name != m.name || n.eq != m.eq) return false;
            return seq(c->seq.get(), d->seq.get());
        }
        return false;
    }
    // Two sequences of as many types, f holding of each pair.
    template <class F>
    static bool pairwise(const ItySeq* x, const ItySeq* y, F f) {
        auto* a = std::get_if<ItySeqSeq>(&bare(x)->v);
        auto* b = std::get_if<ItySeqSeq>(&bare(y)->v);
        if (!a || !b || a->items.size() != b->items.size()) return false;
        for (size_t i = 0; i < a->items.size(); ++i)
            if (!f(a->items[i].get(), b->items[i].get())) return false;
        return true;
    }
    bool seq(const ItySeq* x, const ItySeq* y) {
        return pairwise(x, y, [&](const Ity* a, const Ity* b) { return ity(a, b); });
    }
    // The two parts of b's type are the same.
    bool same(const Ity* x, const Ity* y) {
        ensureStackRoom();
        x = bare(x);
        y = bare(y);
        if (x == y) return true;
        if (x->v.index() != y->v.index()) return false;
        if (auto* v = std::get_if<ItyVar>(&x->v)) {
            const auto& w = std::get<ItyVar>(y->v);
            return v->var != 0 && v->var == w.var && v->eq == w.eq;
        }
        if (auto* e = std::get_if<ItyEtv>(&x->v)) return e->name.str() == std::get<ItyEtv>(y->v).name.str();
        if (auto* c = std::get_if<ItyConApp>(&x->v)) {
            const auto& d = std::get<ItyConApp>(y->v);
            const ItyConNam &n = name(c->con), &m = name(d.con);
            if (n.name != m.name || n.eq != m.eq) return false;
            return pairwise(c->seq.get(), d.seq.get(), [&](const Ity* a, const Ity* b) { return same(a, b); });
        }
        return false;
    }
};

// The summaries a unit's solve appends and the one it keeps.
class UnitView final : public TycSummaries {
public:
    UnitView(uint32_t unit, std::optional<TycSummary>& initial, const std::function<const TycSummary*(uint32_t)>& of,
             const std::unordered_set<std::string>& atomsRead)
        : unit_(unit), initial_(initial), of_(of), atomsRead_(atomsRead) {}
    void captured(int32_t unit, TycSummary s) override {
        if (unit == kInitialUnit) initial_ = std::move(s);
        else if (unit == int32_t(unit_)) got = std::move(s);
    }
    const TycSummary* summary(int32_t unit) const override {
        if (unit == kInitialUnit) return initial_ ? &*initial_ : nullptr;
        return unit >= 0 ? of_(uint32_t(unit)) : nullptr;
    }
    bool closedTypesToo() const override { return true; }
    bool atomRead(const std::string& id) const override { return atomsRead_.count(id) != 0; }
    std::optional<TycSummary> got;

private:
    uint32_t unit_;
    std::optional<TycSummary>& initial_;
    const std::function<const TycSummary*(uint32_t)>& of_;
    const std::unordered_set<std::string>& atomsRead_;
};

// The walk's newest entry is a lone blocking variable, with no overloading
// pending and no monomorphic variable: what a later unit reads past it is
// nothing, whatever the unit and filter that left it.
bool leavesBareBarrier(const UniEnv& u) {
    if (!u.ove->empty() || !numberFree(*u.mon)) return false;
    auto* newest = std::get_if<EnvApp>(&u.tyc.chain->v);
    if (!newest) return false;
    LabelSet ignored;
    return std::holds_alternative<EnvVar>(unwrapDeps(newest->second, ignored)->v);
}

}  // namespace

std::optional<std::string> UnitVerdicts::kindOf(const TycSummary& s) {
    KindText k;
    k.summary(s);
    if (!k.ok) return std::nullopt;
    return std::move(k.out);
}

size_t UnitVerdicts::KeyHash::operator()(const std::vector<int32_t>& k) const {
    uint64_t h = 0x9e3779b97f4a7c15u;
    for (int32_t x : k) h = (h ^ uint32_t(x)) * 0x100000001b3u;
    return size_t(h ^ (h >> 29));
}

UnitVerdicts::UnitVerdicts(const UnitTable& t, CheckSolver& solver)
    : t_(t), solver_(solver), summaryOf_([this](uint32_t u) -> const TycSummary* {
          return u < current_.size() && current_[u] >= 0 ? &summaries_[size_t(current_[u])] : nullptr;
      }) {
    const size_t n = t_.units.size();
    readFrom_.resize(n);
    readers_.resize(n);
    pickingsFailed_.assign(n, 0);
    outcomes_.resize(n);
    kinds_.resize(n);
    // Every earlier binder of a name a unit looks up, not only the last: a
    // filter may take a binding out of the last one.
    std::vector<std::vector<uint32_t>> binders(t_.keys.size());  // by key
    for (uint32_t i = 0; i < n; ++i) {
        const Unit& u = t_.units[i];
        for (uint32_t k : u.uses) {
            const std::string& text = t_.keys.text(k);
            if (text.size() > 1 && text[0] == 'a') atomsRead_.insert(text.substr(1));
            const std::vector<uint32_t>& bs = binders[k];
            readFrom_[i].insert(readFrom_[i].end(), bs.begin(), bs.end());
        }
        auto& r = readFrom_[i];
        std::sort(r.begin(), r.end());
        r.erase(std::unique(r.begin(), r.end()), r.end());
        for (uint32_t p : r) readers_[p].push_back(i);
        for (uint32_t k : u.binds) {
            auto& bs = binders[k];
            if (bs.empty() || bs.back() != i) bs.push_back(i);
        }
        for (int32_t l : u.blockers) blockers_.insert(l);
    }
    for (const UnitFile& f : t_.files) files_.insert(f.label);
    usesOf_.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        std::vector<uint32_t>& uses = usesOf_[i];
        uses.assign(t_.units[i].uses.begin(), t_.units[i].uses.end());
        std::sort(uses.begin(), uses.end());
        uses.erase(std::unique(uses.begin(), uses.end()), uses.end());
    }
}

int32_t UnitVerdicts::outcome(uint32_t i, const std::vector<int32_t>& removed, const Barrier* barrier,
                              const Updates** updates, int32_t* past) {
    // Looked up for nearly every unit of every filter: the key is built in
    // a buffer, and copied only when it is new.
    std::vector<int32_t>& key = keyBuffer_;
    key.assign(removed.begin(), removed.end());
    if (barrier && barrierWalks_[size_t(barrier->id)].bare) {
        // The kinds below are those of the units read after the blocking
        // one: their number tells which units those are.
        key.push_back(-6);
    } else if (barrier) {
        key.push_back(-3);
        key.push_back(barrier->id);
    }
    key.push_back(-1);
    for (uint32_t p : readFrom_[i]) {
        if (barrier && p <= barrier->unit) continue;
        if (current_[p] < 0) return kUnknown;
        key.push_back(readKind(i, current_[p]));
    }
    auto it = outcomes_[i].find(key);
    if (it == outcomes_[i].end()) {
        stopIfAsked();
        ++keptOutcomes_;
        it = outcomes_[i].emplace(key, Outcome{kUnknown}).first;
        std::vector<int32_t> global;
        uint64_t hash = 0;
        if (shared_ && sharedKey(i, removed, barrier)) {
            global = sharedKeyBuffer_;
            hash = SharedTable::hashOf(global);
            if (std::optional<int32_t> v = shared_->find(global, hash)) {
                if (*v == kUnsolvable) {
                    it->second = Outcome{kUnsolvable};
                    ++sharedFound_;
                } else if (auto k = kindOfShared_.find((uint64_t(i) << 32) | uint32_t(*v)); k != kindOfShared_.end()) {
                    it->second = Outcome{k->second};
                    ++sharedFound_;
                }
            }
        }
        if (it->second.kind == kUnknown) {
            it->second = solveUnit(i, removed, barrier);
            // Only a closed kind (or none) that fixed nothing of what the
            // unit read means the same in another process.
            const Outcome& o = it->second;
            if (!global.empty() && o.updates < 0 && o.past < 0) {
                if (o.kind == kUnsolvable) {
                    shared_->insert(global, hash, kUnsolvable);
                } else if (o.kind >= 0 && !openKind(o.kind) && size_t(o.kind) < sharedKind_.size() &&
                           sharedKind_[size_t(o.kind)] >= 0) {
                    shared_->insert(global, hash, sharedKind_[size_t(o.kind)]);
                }
            }
        }
    }
    if (updates) *updates = it->second.updates < 0 ? nullptr : &updates_[size_t(it->second.updates)];
    if (past) *past = it->second.past;
    return it->second.kind;
}

void UnitVerdicts::shareOutcomes(SharedTable* table) {
    if (table == shared_) return;
    shared_ = table && table->usable() ? table : nullptr;
    if (!shared_) return;
    // What was found before is known by its text too.
    for (uint32_t u = 0; u < kinds_.size(); ++u)
        for (const auto& [text, kind] : kinds_[u]) shareKind(u, kind, text);
    for (const auto& [text, read] : readTexts_) shareRead(read, text);
}

int32_t UnitVerdicts::sharedNumber(int32_t tag, uint32_t unit, const std::string& text) {
    std::vector<int32_t>& w = textWords_;
    w.assign({tag, int32_t(unit), int32_t(text.size())});
    for (size_t i = 0; i < text.size(); i += 4) {
        uint32_t x = 0;
        for (size_t j = 0; j < 4 && i + j < text.size(); ++j) x |= uint32_t(uint8_t(text[i + j])) << (8 * j);
        w.push_back(int32_t(x));
    }
    const uint64_t hash = SharedTable::hashOf(w);
    std::optional<int32_t> n = shared_->find(w, hash);
    if (!n) n = shared_->insert(w, hash, shared_->draw());
    return n ? *n : -1;
}

void UnitVerdicts::shareKind(uint32_t unit, int32_t kind, const std::string& text) {
    const int32_t n = sharedNumber(-7, unit, text);
    if (size_t(kind) >= sharedKind_.size()) sharedKind_.resize(size_t(kind) + 1, -1);
    sharedKind_[size_t(kind)] = n;
    if (n >= 0) kindOfShared_.try_emplace((uint64_t(unit) << 32) | uint32_t(n), kind);
}

void UnitVerdicts::shareRead(int32_t read, const std::string& text) {
    if (size_t(read) >= sharedRead_.size()) sharedRead_.resize(size_t(read) + 1, -1);
    sharedRead_[size_t(read)] = sharedNumber(-8, 0, text);
}

bool UnitVerdicts::sharedKey(uint32_t i, const std::vector<int32_t>& removed, const Barrier* barrier) {
    if (barrier) return false;
    std::vector<int32_t>& key = sharedKeyBuffer_;
    key.assign({int32_t(i)});
    key.insert(key.end(), removed.begin(), removed.end());
    key.push_back(-1);
    for (uint32_t p : readFrom_[i]) {
        if (current_[p] < 0) return false;
        const int32_t read = readKind(i, current_[p]);
        if (read < 0 || size_t(read) >= sharedRead_.size() || sharedRead_[size_t(read)] < 0) return false;
        key.push_back(sharedRead_[size_t(read)]);
    }
    return true;
}

int32_t UnitVerdicts::readKind(uint32_t reader, int32_t kind) {
    // A kind with open variables stands as it is: the reader's walk may fix
    // them, for the readers after it.
    if (openKind(kind)) return kOpenKindKey - kind;
    auto [it, fresh] = readKinds_.try_emplace((uint64_t(reader) << 32) | uint32_t(kind), -1);
    if (!fresh) return it->second;
    // Only the entries whose names the reader looks up can tell its walks
    // apart.
    TycSummary s = summaries_[size_t(kind)];
    s.fromStart = nullptr;
    const std::vector<uint32_t>& uses = usesOf_[reader];
    auto used = [&](const Binder& b) {
        const std::optional<uint32_t> k = t_.keys.find(binderKey(b));
        return k && std::binary_search(uses.begin(), uses.end(), *k);
    };
    for (EnvP& piece : s.pieces) {
        piece = mapBinders(piece, [&](const EnvP& bin, const EnvBin& b) { return used(b.binder()) ? bin : envNul(); });
        if (!piece) return it->second = kOpenKindKey - kind;
    }
    std::optional<std::string> text = kindOf(s);
    if (!text) return it->second = kOpenKindKey - kind;
    const auto [at, added] = readTexts_.try_emplace(std::move(*text), int32_t(readTexts_.size()));
    if (added && shared_) shareRead(at->second, at->first);
    return it->second = at->second;
}

bool UnitVerdicts::reclosed(const std::vector<uint32_t>& read, RunMaps& run, Updates& updates) {
    for (uint32_t p : read) {
        if (current_[p] < 0) continue;
        const TycSummary& s = summaries_[size_t(current_[p])];
        if (s.openTy.empty() && s.openSeq.empty()) continue;
        std::map<int32_t, ItyP> tys;
        std::map<int32_t, ItySeqP> seqs;
        TycSummary next = s;
        next.fromStart = nullptr;
        next.openTy.clear();
        next.openSeq.clear();
        for (int32_t v : s.openTy) {
            ItyP t = substIty(mkItyVar(v, kNeq), run);
            const ItyP bare = stripIty(t);
            if (auto* x = std::get_if<ItyVar>(&bare->v); x && x->var == v) {
                if (constrainedBesideBinding(run, v)) return false;
                next.openTy.push_back(v);
                continue;
            }
            if (!ground(t)) return false;
            tys.emplace(v, std::move(t));
        }
        for (int32_t v : s.openSeq) {
            ItySeqP t = substItyseq(mkItySeqVar(v), run);
            const ItySeqP bare = stripItyseq(t);
            if (auto* x = std::get_if<ItySeqVar>(&bare->v); x && x->var == v) {
                if (seqConstrainedBesideBinding(run, v)) return false;
                next.openSeq.push_back(v);
                continue;
            }
            if (!ground(t)) return false;
            seqs.emplace(v, std::move(t));
        }
        if (tys.empty() && seqs.empty()) continue;
        const FreeVarMap f{[&](const ItyVar& v) {
                               auto it = tys.find(v.var);
                               return it != tys.end() ? it->second : mkItyVar(v.var, v.eq);
                           },
                           [&](int32_t v) {
                               auto it = seqs.find(v);
                               return it != seqs.end() ? it->second : mkItySeqVar(v);
                           }};
        for (EnvP& piece : next.pieces) {
            piece = mapBinders(piece, [&](const EnvP& bin, const EnvBin& b) {
                auto* tyc = std::get_if<BindTyc>(&b.binder());
                return tyc ? withFreeVarsMapped(bin, b, *tyc, f) : bin;
            });
            if (!piece) return false;
        }
        std::optional<std::string> text = kindOf(next);
        if (!text) return false;
        auto [it, fresh] = kinds_[p].try_emplace(std::move(*text), int32_t(summaries_.size()));
        if (fresh) {
            summaries_.push_back(std::move(next));
            if (shared_) shareKind(p, it->second, it->first);
        }
        updates.emplace_back(p, it->second);
    }
    return true;
}

UnitVerdicts::Outcome UnitVerdicts::solveUnit(uint32_t i, const std::vector<int32_t>& removed, const Barrier* barrier) {
    ++unitSolves_;
    UnitView view(i, initial_, summaryOf_, atomsRead_);
    const std::vector<uint32_t> one{i};
    std::vector<uint32_t> walked = one, summarised = readFrom_[i];
    std::vector<int32_t> all = removed;
    // The kinds the blocking unit read, in place while this solve runs.
    std::vector<std::pair<uint32_t, int32_t>> before;
    struct Restore {
        std::vector<int32_t>& current;
        const std::vector<std::pair<uint32_t, int32_t>>& before;
        ~Restore() {
            for (const auto& [p, kind] : before) current[p] = kind;
        }
    } restore{current_, before};
    if (barrier) {
        // The blocking units are walked first, each after what it reads of
        // what lies after the one before it; of what this one reads, only
        // what lies after the last of them is found.
        std::vector<const BarrierWalk*> chain;
        for (int32_t id = barrier->id; id >= 0; id = barrierWalks_[size_t(id)].prev)
            chain.push_back(&barrierWalks_[size_t(id)]);
        walked.clear();
        summarised.clear();
        for (auto w = chain.rbegin(); w != chain.rend(); ++w) {
            walked.push_back((*w)->unit);
            for (const auto& [p, kind] : (*w)->reads) {
                before.emplace_back(p, current_[p]);
                current_[p] = kind;
                summarised.push_back(p);
            }
            all.insert(all.end(), (*w)->removed.begin(), (*w)->removed.end());
        }
        walked.push_back(i);
        for (uint32_t p : readFrom_[i])
            if (p > barrier->unit) summarised.push_back(p);
        std::sort(summarised.begin(), summarised.end());
        summarised.erase(std::unique(summarised.begin(), summarised.end()), summarised.end());
        std::sort(all.begin(), all.end());
    }
    const auto initialUse = initial_ ? UnitSummaryUse::Initial::APPEND : UnitSummaryUse::Initial::CAPTURE;
    std::optional<SolveResult> r;
    {
        SummariesInstalled installed(solver_.settings, &view);
        try {
            r = solver_.solve(filterUnits(t_, walked, LabelSet::fromLabels(std::move(all)), nullptr, solver_.counters,
                                          UnitSummaryUse{&summarised, &one, initialUse, &filtered_}));
        } catch (const SummaryRefused&) {
            return kUnknown;
        }
    }
    if (!initial_) {
        off_ = true;
        return kUnknown;
    }
    if (std::holds_alternative<Unsolvable>(*r)) return kUnsolvable;
    // Nothing before the unit leaves a blocking variable but the blocking
    // unit (a summary is kept only where the walk left none).
    if (!view.got) {
        const UniEnv& u = std::get<Solved>(*r).uni;
        if (u.tyc.barrier < 0) return kUnknown;
        const int32_t kind = !barrier && leavesBareBarrier(u) ? kBlocksBare : kBlocks;
        // Later units read only what lies past the variable: walks that
        // leave the same there are alike for them.
        const std::optional<TycSummary> past = pastNewestBarrier(u);
        std::optional<std::string> pastText = past ? kindOf(*past) : std::nullopt;
        if (!pastText) return kind;
        return Outcome(kind, -1, pastKinds_.try_emplace(std::move(*pastText), int32_t(pastKinds_.size())).first->second);
    }
    std::optional<std::string> text = kindOf(*view.got);
    if (!text) return kUnknown;
    // What it fixed of the open variables of the units it read, of which
    // the later units see the new kinds.
    Updates updates;
    std::vector<uint32_t> read;
    for (uint32_t p : readFrom_[i])
        if (!barrier || p > barrier->unit) read.push_back(p);
    if (!reclosed(read, *std::get<Solved>(*r).uni.run, updates)) return kUnknown;
    auto [it, fresh] = kinds_[i].try_emplace(std::move(*text), int32_t(summaries_.size()));
    if (fresh) {
        summaries_.push_back(std::move(*view.got));
        if (shared_) shareKind(i, it->second, it->first);
    }
    if (updates.empty()) return it->second;
    updates_.push_back(std::move(updates));
    return Outcome(it->second, int32_t(updates_.size() - 1));
}

int32_t UnitVerdicts::barrierOf(std::vector<int32_t> key, uint32_t u, const std::vector<int32_t>& removed,
                               const Barrier* after, int32_t past, bool bare) {
    if (past >= 0) {
        key.assign({int32_t(u), -5, past});
    } else if (after) {
        key.push_back(-4);
        key.push_back(after->id);
    }
    auto [it, fresh] = barriers_.try_emplace(std::move(key), int32_t(barrierWalks_.size()));
    if (fresh) {
        BarrierWalk& w = barrierWalks_.emplace_back();
        w.unit = u;
        w.removed = removed;
        for (uint32_t p : readFrom_[u])
            if (!after || p > after->unit) w.reads.emplace_back(p, current_[p]);
        if (after) w.prev = after->id;
        w.bare = bare && !after;
    }
    return it->second;
}

bool UnitVerdicts::start() {
    solveUnits(nullptr);
    return !off_;
}

bool UnitVerdicts::warm(const std::function<bool()>& stopped) { return solveUnits(&stopped); }

bool UnitVerdicts::solveUnits(const std::function<bool()>* stopped) {
    if (started_) return true;
    const size_t n = t_.units.size();
    if (base_.empty()) {
        if (solver_.subtyping || t_.units.empty()) {
            started_ = off_ = true;
            return true;
        }
        base_.assign(n, kUnknown);
        current_ = base_;
    }
    // (Each unit reads only the outcomes of the ones before it, which stay
    // as they are between calls: no query runs before the last one.)
    for (; solved_ < n && !off_; ++solved_) {
        if (stopped && (*stopped)()) return false;
        // With nothing removed, a unit's kind is one for all its readers.
        const uint32_t i = uint32_t(solved_);
        const Updates* updates = nullptr;
        base_[i] = outcome(i, {}, nullptr, &updates);
        if (updates) off_ = true;
        current_[i] = base_[i];
        if (base_[i] < 0) unsettled_.push_back(i);
    }
    queued_.assign(n, 0);
    inBlock_.assign(n, 0);
    started_ = true;
    return true;
}

int UnitVerdicts::blockAnswer(std::vector<uint32_t>& block, const std::vector<std::pair<uint32_t, int32_t>>& owned,
                              std::optional<uint32_t> blocking) {
    std::sort(block.begin(), block.end());
    std::vector<uint32_t> outside;
    for (uint32_t b : block)
        for (uint32_t p : readFrom_[b])
            if (inBlock_[p] != query_) outside.push_back(p);
    // Past a blocking variable every lookup of an entry older than it is
    // left undecided: only what the blocking unit reads counts. The others
    // are appended all the same.
    std::vector<uint32_t> counted;
    if (blocking) counted = readFrom_[*blocking];
    std::sort(outside.begin(), outside.end());
    outside.erase(std::unique(outside.begin(), outside.end()), outside.end());
    std::vector<int32_t> removed;
    for (const auto& [u, l] : owned)
        if (inBlock_[u] == query_) removed.push_back(l);
    std::sort(removed.begin(), removed.end());
    removed.erase(std::unique(removed.begin(), removed.end()), removed.end());
    // A block with a removed blocker label holds every unit after it.
    const size_t n = inBlock_.size();
    for (const auto& [u, l] : owned) {
        if (inBlock_[u] != query_ || !blockers_.count(l)) continue;
        const size_t from = size_t(std::lower_bound(block.begin(), block.end(), u) - block.begin());
        if (block.size() - from != n - u) return -1;
    }
    std::vector<int32_t> key(block.begin(), block.end());
    key.push_back(-1);
    key.insert(key.end(), removed.begin(), removed.end());
    key.push_back(-1);
    for (uint32_t p : outside) {
        if (current_[p] < 0) return -1;
        if (!blocking) key.push_back(current_[p]);
    }
    if (blocking) {
        key.push_back(-2);
        for (uint32_t p : counted) key.push_back(current_[p]);
    }
    if (auto known = blockAnswers_.find(key); known != blockAnswers_.end()) return known->second;
    stopIfAsked();
    auto it = blockAnswers_.emplace(std::move(key), -1).first;
    UnitView view(UINT32_MAX, initial_, summaryOf_, atomsRead_);
    SummariesInstalled installed(solver_.settings, &view);
    try {
        const UnitSummaryUse use{&outside, nullptr, UnitSummaryUse::Initial::APPEND, &filtered_};
        const SolveResult r = solver_.solve(
            filterUnits(t_, block, LabelSet::fromLabels(std::move(removed)), nullptr, solver_.counters, use));
        it->second = std::holds_alternative<Solved>(r) ? 1 : 0;
    } catch (const SummaryRefused&) {
    }
    return it->second;
}

std::optional<bool> UnitVerdicts::solvable(const LabelSet& removed, const std::function<bool()>& stopped) {
    if (off_ || !t_.walksUnchangedOutside(removed)) return std::nullopt;
    if (!stopped) return query(removed);
    // (Not while the units are first solved: that is done once, whole.)
    if (!start()) return std::nullopt;
    struct Asking {
        const std::function<bool()>*& at;
        ~Asking() { at = nullptr; }
    } asking{stopped_};
    stopped_ = &stopped;
    try {
        return query(removed);
    } catch (const Stopped&) {
        return std::nullopt;
    }
}

std::optional<bool> UnitVerdicts::query(const LabelSet& removed) {
    // A long search meets ever new keys: past a bound, what was kept for
    // filters is dropped (the kinds, which the units' own outcomes name,
    // stay).
    if (keptOutcomes_ + blockAnswers_.size() + filtered_.size() > kMaxKept) {
        for (auto& o : outcomes_) o.clear();
        updates_.clear();
        keptOutcomes_ = 0;
        blockAnswers_.clear();
        barriers_.clear();
        barrierWalks_.clear();
        filtered_.clear();
    }
    for (int32_t l : removed)
        if (files_.count(l)) return std::nullopt;
    if (!start()) return std::nullopt;
    std::vector<std::pair<uint32_t, int32_t>> owned;
    for (int32_t l : removed) t_.forEachOwner(l, [&](uint32_t u) { owned.emplace_back(u, l); });
    std::sort(owned.begin(), owned.end());
    // The units whose outcome may differ from the one with nothing removed,
    // in the order of the walk: those with removed labels, and the readers
    // of each whose kind changed.
    std::priority_queue<uint32_t, std::vector<uint32_t>, std::greater<>> todo;
    if (++query_ == 0) {
        std::fill(queued_.begin(), queued_.end(), 0);
        std::fill(inBlock_.begin(), inBlock_.end(), 0);
        query_ = 1;
    }
    auto enqueue = [&](uint32_t u) {
        if (queued_[u] == query_) return;
        queued_[u] = query_;
        todo.push(u);
    };
    for (const auto& [u, l] : owned) enqueue(u);
    // Units that leave open entries (or whose outcome is not known alone)
    // are walked together with every unit that reads them, directly or
    // not: nothing outside reads the block, so it is one more part whose
    // answer depends on its own removed labels and the kinds it reads.
    std::vector<uint32_t> block;
    auto addRoot = [&](uint32_t r) {
        std::vector<uint32_t> stack{r};
        while (!stack.empty()) {
            const uint32_t x = stack.back();
            stack.pop_back();
            if (inBlock_[x] == query_) continue;
            inBlock_[x] = query_;
            block.push_back(x);
            for (uint32_t y : readers_[x]) stack.push_back(y);
        }
    };
    // Every reader of a unit comes after it: a tail is closed under readers.
    auto addTail = [&](uint32_t from) {
        for (uint32_t x = from; x < inBlock_.size(); ++x)
            if (inBlock_[x] != query_) {
                inBlock_[x] = query_;
                block.push_back(x);
            }
    };
    // A removed label that leaves an environment variable may block the
    // lookups of every later unit, readers or not (only a walk that kept
    // it inside, and so was kept, shows it does not). Past such a
    // variable, a lookup of an entry older than it is left undecided: each
    // later unit is solved after the walk of the blocking unit, reading
    // only what lies after it. A second such unit, or a block, takes every
    // unit from the first one on into the block.
    std::optional<Barrier> barrier;
    auto blockerIn = [&](const std::vector<int32_t>& ls) {
        return std::any_of(ls.begin(), ls.end(), [&](int32_t l) { return blockers_.count(l) != 0; });
    };
    // The units whose kind differs from the one with nothing removed, put
    // back at the end, however the query ends.
    struct PutBack {
        std::vector<int32_t>& current;
        const std::vector<int32_t>& base;
        std::vector<uint32_t> changed;
        ~PutBack() {
            for (uint32_t c : changed) current[c] = base[c];
        }
    } putBack{current_, base_, {}};
    std::vector<uint32_t>& changed = putBack.changed;
    // The answer: 1 solvable, 0 unsolvable, -1 not known.
    int answer = 1;
    std::vector<int32_t> here;
    size_t at = 0;
    while (!todo.empty()) {
        const uint32_t i = todo.top();
        todo.pop();
        if (inBlock_[i] == query_) continue;
        here.clear();
        while (at < owned.size() && owned[at].first < i) ++at;
        for (size_t k = at; k < owned.size() && owned[k].first == i; ++k) here.push_back(owned[k].second);
        const Updates* updates = nullptr;
        const int32_t v = outcome(i, here, barrier ? &*barrier : nullptr, &updates);
        if (v == kUnsolvable) {
            answer = 0;
            break;
        }
        if (v == kBlocksBare && !barrier && block.empty()) {
            barrier = Barrier{i, barrierOf(std::vector<int32_t>{int32_t(i)}, i, here, nullptr, -1, true)};
            for (uint32_t x = i + 1; x < queued_.size(); ++x) enqueue(x);
            continue;
        }
        if (v == kBlocks && !barrier && block.empty()) {
            std::vector<int32_t> key{int32_t(i), -1};
            key.insert(key.end(), here.begin(), here.end());
            key.push_back(-1);
            bool known = true;
            for (uint32_t p : readFrom_[i]) {
                known = known && current_[p] >= 0;
                key.push_back(current_[p]);
            }
            if (known) {
                barrier = Barrier{i, barrierOf(std::move(key), i, here)};
                for (uint32_t x = i + 1; x < queued_.size(); ++x) enqueue(x);
                continue;
            }
        }
        if (v == kUnknown || v == kBlocks || v == kBlocksBare) {
            if (barrier) addTail(barrier->unit);
            else if (v != kUnknown || blockerIn(here)) addTail(i);
            else addRoot(i);
            continue;
        }
        // The readers after it of a unit whose open variables it fixed
        // read the new kind.
        if (updates)
            for (const auto& [p, kind] : *updates) {
                if (current_[p] == kind) continue;
                current_[p] = kind;
                changed.push_back(p);
                for (uint32_t r : readers_[p])
                    if (r > i) enqueue(r);
            }
        if (v != current_[i]) {
            current_[i] = v;
            changed.push_back(i);
            for (uint32_t r : readers_[i]) enqueue(r);
        }
    }
    // Units not walked again here are as they are with nothing removed:
    // the ones not known so go in the block.
    if (answer == 1)
        for (uint32_t i : unsettled_)
            if (queued_[i] != query_ && inBlock_[i] != query_ && base_[i] != kUnsolvable) addRoot(i);
    // A unit of the block with a removed blocker label may leave a variable
    // that blocks the lookups of every later unit: the block then takes
    // every unit from it on.
    if (answer == 1 && !block.empty() && !barrier)
        for (const auto& [u, l] : owned)
            if (inBlock_[u] == query_ && blockers_.count(l)) {
                addTail(u);
                break;
            }
    // A unit of the block that reads one whose variables are open would
    // fix them for its readers outside: that unit and all its readers go in
    // (the ones solved alone took them as they were before the block).
    if (answer == 1)
        for (size_t k = 0; k < block.size(); ++k)
            for (uint32_t p : readFrom_[block[k]])
                if (inBlock_[p] != query_ && openKind(current_[p])) addRoot(p);
    if (answer == 1)
        for (uint32_t i : unsettled_)
            if (queued_[i] != query_ && inBlock_[i] != query_ && base_[i] == kUnsolvable) {
                answer = 0;
                break;
            }
    // A block with the blocking unit outside it would read its kind.
    std::optional<uint32_t> blocking;
    if (barrier && !block.empty()) {
        const uint32_t from = std::min(barrier->unit, *std::min_element(block.begin(), block.end()));
        addTail(from);
        if (from == barrier->unit) blocking = from;
    }
    if (!barrier && !block.empty()) {
        // A block that is a unit leaving a blocking variable and all after it.
        const uint32_t from = *std::min_element(block.begin(), block.end());
        if (block.size() == inBlock_.size() - from) {
            std::vector<int32_t> hereFrom;
            for (const auto& [u, l] : owned)
                if (u == from) hereFrom.push_back(l);
            if (const int32_t o = outcome(from, hereFrom, nullptr); o == kBlocks || o == kBlocksBare) blocking = from;
        }
    }
    if (answer == 1 && !block.empty()) answer = blockAnswer(block, owned, blocking);
    if (answer < 0) return std::nullopt;
    return answer == 1;
}



// A set of labels of the errors, made unit by unit in the order of the
// walk: the errors it hits (of those with labels both in the units made so
// far and after them), the kinds that its units left, where they differ
// from the ones with nothing removed and a later unit reads them (by unit,
// ascending), and the unit that left a blocking variable, if one did.
struct UnitVerdicts::PartialSet {
    std::vector<uint64_t> hit;
    std::vector<std::pair<uint32_t, int32_t>> kinds;
    int32_t barrierId = -1;
    uint32_t barrierUnit = 0;

    bool hits(size_t e) const { return (hit[e / 64] >> (e % 64)) & 1; }
    void markHit(size_t e) { hit[e / 64] |= uint64_t(1) << (e % 64); }
    void clearHit(size_t e) { hit[e / 64] &= ~(uint64_t(1) << (e % 64)); }
    // What the units after the ones made so far can tell apart.
    std::vector<int32_t> key() const {
        std::vector<int32_t> k;
        k.reserve(2 * hit.size() + 2 * kinds.size() + 1);
        for (uint64_t w : hit) {
            k.push_back(int32_t(uint32_t(w)));
            k.push_back(int32_t(uint32_t(w >> 32)));
        }
        k.push_back(barrierId);
        for (const auto& [u, kind] : kinds) {
            k.push_back(int32_t(u));
            k.push_back(kind);
        }
        return k;
    }
};

namespace {

// Partial sets kept at once, labels of one unit, sets of one unit's labels
// tried, and solves of units, at most: past these this way does not tell
// (and is tried again after the next error).
constexpr size_t kMostPartialSets = size_t(1) << 14;
constexpr size_t kMostLabelsOfAUnit = 64, kMostLabelsOfAUnitTriedWhole = 12;
constexpr size_t kMostTried = size_t(1) << 18;
constexpr size_t kMostPickingSteps = size_t(1) << 22;
// Blocking units a set may meet one after the other.
constexpr size_t kMostChained = 4;

}  // namespace

// Where removing labels never makes an error, a partial set is left out
// when another one with the same blocking unit hits every error it hits
// and leaves kinds that are each the same or less general (no more
// general) than its own: whatever completes it to an unsolvable set that
// hits every error completes the other to one (the labels the other needs
// of the completion are removed from fewer places, and a walk that reads
// less general entries gets no further).
void UnitVerdicts::dropDominated(std::vector<PartialSet>& sets) {
    if (sets.size() < 2) return;
    auto popcount = [](const PartialSet& s) {
        size_t c = 0;
        for (uint64_t w : s.hit) c += size_t(__builtin_popcountll(w));
        return c;
    };
    std::vector<std::tuple<int32_t, size_t, size_t>> order;  // by blocking unit, most hits first
    order.reserve(sets.size());
    for (size_t i = 0; i < sets.size(); ++i) order.emplace_back(sets[i].barrierId, SIZE_MAX - popcount(sets[i]), i);
    std::sort(order.begin(), order.end());
    auto kindIn = [&](const PartialSet& s, uint32_t p) {
        auto at = std::lower_bound(s.kinds.begin(), s.kinds.end(), std::make_pair(p, INT32_MIN));
        return at != s.kinds.end() && at->first == p ? at->second : base_[p];
    };
    auto dominates = [&](const PartialSet& t, const PartialSet& s) {
        for (size_t w = 0; w < s.hit.size(); ++w)
            if ((s.hit[w] & ~t.hit[w]) != 0) return false;
        auto lessGeneral = [&](uint32_t p) { return generalOrSame(kindIn(s, p), kindIn(t, p)); };
        for (const auto& [p, kind] : s.kinds)
            if (!lessGeneral(p)) return false;
        for (const auto& [p, kind] : t.kinds)
            if (!lessGeneral(p)) return false;
        return true;
    };
    std::vector<char> keep(sets.size(), 1);
    for (size_t from = 0; from < order.size();) {
        size_t to = from + 1;
        while (to < order.size() && std::get<0>(order[to]) == std::get<0>(order[from])) ++to;
        std::vector<size_t> kept;
        for (size_t k = from; k < to; ++k) {
            const size_t i = std::get<2>(order[k]);
            if (std::any_of(kept.begin(), kept.end(), [&](size_t j) { return dominates(sets[j], sets[i]); }))
                keep[i] = 0;
            else
                kept.push_back(i);
        }
        from = to;
    }
    size_t out = 0;
    for (size_t i = 0; i < sets.size(); ++i)
        if (keep[i]) {
            if (out != i) sets[out] = std::move(sets[i]);
            ++out;
        }
    sets.resize(out);
}

bool UnitVerdicts::generalOrSame(int32_t general, int32_t specific) {
    if (general == specific) return true;
    if (general < 0 || specific < 0) return false;
    auto [it, fresh] = generality_.try_emplace({general, specific}, false);
    if (fresh)
        it->second = AtLeastAsGeneral{}.summaries(summaries_[size_t(general)], summaries_[size_t(specific)]);
    return it->second;
}

bool UnitVerdicts::solvableWithout(int32_t file) {
    for (const UnitFile& f : t_.files)
        if (f.count != 0 && f.label != file) return false;
    auto [it, fresh] = fileRemovals_.try_emplace(file, false);
    if (fresh) {
        std::vector<uint32_t> all(t_.units.size());
        for (uint32_t i = 0; i < all.size(); ++i) all[i] = i;
        it->second = std::holds_alternative<Solved>(
            solver_.solve(filterUnits(t_, all, LabelSet::singleton(file), nullptr, solver_.counters)));
    }
    return it->second;
}

std::optional<bool> UnitVerdicts::everyHittingSetSolvable(const std::vector<LabelSet>& errors, bool monotone,
                                                          const std::function<bool()>& timeLeft, uint64_t mostSolves,
                                                          bool* outOfTime, Share share) {
    return everyHittingSetAboveSolvable(LabelSet(), errors, monotone, timeLeft, mostSolves, outOfTime, share);
}

std::optional<bool> UnitVerdicts::everyHittingSetAboveSolvable(const LabelSet& filter,
                                                               const std::vector<LabelSet>& allErrors, bool monotone,
                                                               const std::function<bool()>& timeLeft,
                                                               uint64_t mostSolves, bool* outOfTime, Share share) {
    if (outOfTime) *outOfTime = false;
    // The errors the filter hits are hit by every set above it.
    std::vector<LabelSet> missed;
    if (!filter.empty())
        for (const LabelSet& e : allErrors)
            if (!intersects(e, filter)) missed.push_back(e);
    const std::vector<LabelSet>& errors = filter.empty() ? allErrors : missed;
    if (off_ || errors.empty() || !start()) return std::nullopt;
    const size_t n = t_.units.size(), errorCount = errors.size();
    // The filter's own labels, removed in every set, by unit.
    std::vector<std::vector<int32_t>> filterOf(filter.empty() ? 0 : n);
    for (int32_t l : filter) {
        const uint32_t u = t_.ownerOf(l);
        if (l == 0 || files_.count(l) || u == UnitTable::kNoUnit || t_.sharedOwners.count(l) ||
            t_.initialLabels.contains(l))
            return std::nullopt;
        filterOf[u].push_back(l);  // ascending, as the filter's labels come
    }
    // The labels a set may hold, each in one unit of the program's own.
    std::vector<std::vector<int32_t>> labelsOf(n);
    std::unordered_map<int32_t, std::vector<uint32_t>> errorsOf;  // by label
    std::vector<uint32_t> lastUnit(errorCount, 0);
    // A set that removes the one file with declarations removes all of
    // them: it is solvable when that file's removal alone is, and the
    // others hit an error where they hit its labels but the file's.
    std::optional<int32_t> file;
    for (size_t e = 0; e < errorCount; ++e) {
        bool any = false;
        for (int32_t l : errors[e]) {
            if (l == 0) continue;  // never removed
            if (files_.count(l)) {
                if (file && *file != l) return std::nullopt;
                file = l;
                continue;
            }
            const uint32_t u = t_.ownerOf(l);
            if (u == UnitTable::kNoUnit || t_.sharedOwners.count(l) || t_.initialLabels.contains(l)) return std::nullopt;
            auto& es = errorsOf[l];
            if (es.empty()) labelsOf[u].push_back(l);
            es.push_back(uint32_t(e));
            lastUnit[e] = std::max(lastUnit[e], u);
            any = true;
        }
        if (!any) return std::nullopt;
    }
    if (file && !solvableWithout(*file)) return std::nullopt;
    std::vector<std::vector<uint32_t>> endingAt(n);  // by unit: the errors whose last label lies in it
    for (size_t e = 0; e < errorCount; ++e) endingAt[lastUnit[e]].push_back(uint32_t(e));
    // The units whose outcome a set may change: those that hold its labels,
    // their readers, and every unit after one that leaves a blocking
    // variable.
    std::vector<char> touched(n, 0);
    std::vector<uint32_t> lastReader(n, 0);
    for (uint32_t u = 0; u < n; ++u) {
        std::sort(labelsOf[u].begin(), labelsOf[u].end());
        // Without the pruning that monotony allows, every subset of a
        // unit's labels is tried.
        if (labelsOf[u].size() > (monotone ? kMostLabelsOfAUnit : kMostLabelsOfAUnitTriedWhole)) return std::nullopt;
        touched[u] = !labelsOf[u].empty() || (!filterOf.empty() && !filterOf[u].empty());
        for (uint32_t p : readFrom_[u]) {
            touched[u] = touched[u] || touched[p];
            lastReader[p] = u;
        }
    }
    // Where the sets of a unit's labels were too many to find, they are as
    // many or more with as many labels or more: this way cannot tell.
    for (uint32_t u = 0; u < n; ++u)
        if (pickingsFailed_[u] != 0 && labelsOf[u].size() >= pickingsFailed_[u]) return std::nullopt;
    // The outcome of every other unit is the one with nothing removed.
    for (uint32_t u = 0; u < n; ++u)
        if (!touched[u] && base_[u] < 0) return base_[u] == kUnsolvable ? std::optional<bool>(false) : std::nullopt;
    const size_t words = (errorCount + 63) / 64;
    std::vector<PartialSet> sets{PartialSet{std::vector<uint64_t>(words, 0), {}, -1, 0}};
    std::vector<uint32_t> hitBy(errorCount, 0);  // by the unit's labels being tried
    size_t tried = 0;
    const uint64_t solvesBefore = unitSolves_;
    uint64_t solvesChecked = unitSolves_;
    // The sets of a unit's labels ls to add to s. Where a larger set is
    // solvable whenever a smaller one is, each label is the one label
    // of some error that it hits and that s did not hit (a label added
    // must hit such an error that the ones before it miss).
    // Only the sets with which s hits every error whose last label lies in
    // the unit (ending) are given: a set without one of them never hits
    // every error, and is not worth a solve of the unit.
    // None when there are more than can be tried.
    bool pickingsOutOfTime = false;  // the last search for them ran out of time, not past its bounds
    auto pickings = [&](const PartialSet& s, const std::vector<int32_t>& ls, const std::vector<uint32_t>& ending)
        -> std::optional<std::vector<std::vector<int32_t>>> {
        auto hitsEnding = [&] {
            return std::all_of(ending.begin(), ending.end(), [&](uint32_t e) { return s.hits(e) || hitBy[e] > 0; });
        };
        std::vector<std::vector<int32_t>> out;
        if (hitsEnding()) out.emplace_back();
        std::vector<size_t> chosen;
        std::vector<const std::vector<uint32_t>*> errorsOfLabel(ls.size());
        for (size_t i = 0; i < ls.size(); ++i) errorsOfLabel[i] = &errorsOf[ls[i]];
        auto fresh = [&](size_t i) {
            if (!monotone) return true;
            const auto& es = *errorsOfLabel[i];
            return std::any_of(es.begin(), es.end(), [&](uint32_t e) { return !s.hits(e) && hitBy[e] == 0; });
        };
        auto take = [&](size_t i, int d) {
            for (uint32_t e : *errorsOfLabel[i]) hitBy[e] = uint32_t(int64_t(hitBy[e]) + d);
        };
        auto allNeeded = [&] {
            if (!monotone) return true;
            return std::all_of(chosen.begin(), chosen.end(), [&](size_t i) {
                const auto& es = *errorsOfLabel[i];
                return std::any_of(es.begin(), es.end(), [&](uint32_t e) { return !s.hits(e) && hitBy[e] == 1; });
            });
        };
        // The search for the sets may itself take long, and keeps nothing
        // that a later call could go on from: past a bound of steps, or out
        // of time, it does not tell.
        for (size_t i = 0, steps = 0;; ++steps) {
            if (steps > kMostPickingSteps || (steps % 4096 == 4095 && !timeLeft())) {
                pickingsOutOfTime = steps <= kMostPickingSteps;
                for (size_t c : chosen) take(c, -1);
                return std::nullopt;
            }
            while (i < ls.size() && !fresh(i)) ++i;
            if (i < ls.size()) {
                take(i, 1);
                chosen.push_back(i);
                if (allNeeded() && hitsEnding()) {
                    std::vector<int32_t> r;
                    for (size_t c : chosen) r.push_back(ls[c]);
                    out.push_back(std::move(r));
                    if (out.size() > kMostTried) {
                        for (size_t c : chosen) take(c, -1);
                        return std::nullopt;
                    }
                }
                ++i;
                continue;
            }
            if (chosen.empty()) break;
            i = chosen.back() + 1;
            take(chosen.back(), -1);
            chosen.pop_back();
        }
        for (size_t c : chosen) take(c, -1);
        return out;
    };
    // Where the shares part: the declaration with the most labels of the
    // errors (the first of them), where the sets grow most.
    uint32_t splitAt = UINT32_MAX;
    if (share.count > 1) {
        size_t most = 0;
        for (uint32_t u = 0; u < n; ++u)
            if (labelsOf[u].size() > most) {
                most = labelsOf[u].size();
                splitAt = u;
            }
    }
    // (By the labels added there alone, which every share computes alike,
    // unlike the kinds, whose numbers differ between processes: the pairs
    // that remove the same labels of that unit, and share its solve, fall to
    // one share.)
    auto inShare = [&](const std::vector<int32_t>& picked) {
        return SharedTable::hashOf(picked) % share.count == share.index;
    };
    enum class Stop : uint8_t { NO, UNSOLVABLE, UNKNOWN } stop = Stop::NO;
    bool anyBarrier = false;  // a set has met a unit that left a blocking variable
    for (uint32_t u = 0; u < n && stop == Stop::NO; ++u) {
        if (!touched[u] && !anyBarrier) continue;
        const std::vector<int32_t>& ls = labelsOf[u];
        std::vector<PartialSet> next;
        std::unordered_set<std::vector<int32_t>, KeyHash> seen;
        // The sets of the unit's labels depend on a partial set only by the
        // errors with labels here that it hits: found once for each such
        // pattern.
        std::vector<uint32_t> here;
        for (int32_t l : ls) here.insert(here.end(), errorsOf[l].begin(), errorsOf[l].end());
        std::sort(here.begin(), here.end());
        here.erase(std::unique(here.begin(), here.end()), here.end());
        std::unordered_map<std::vector<int32_t>, std::optional<std::vector<std::vector<int32_t>>>, KeyHash> picksOf;
        std::vector<int32_t> pattern;
        const std::vector<int32_t>* fixed = filterOf.empty() || filterOf[u].empty() ? nullptr : &filterOf[u];
        auto picksFor = [&](const PartialSet& s) -> const std::optional<std::vector<std::vector<int32_t>>>& {
            pattern.assign((here.size() + 31) / 32, 0);
            for (size_t k = 0; k < here.size(); ++k)
                if (s.hits(here[k])) pattern[k / 32] = int32_t(uint32_t(pattern[k / 32]) | (uint32_t(1) << (k % 32)));
            auto known = picksOf.find(pattern);
            if (known == picksOf.end()) known = picksOf.emplace(pattern, pickings(s, ls, endingAt[u])).first;
            return known->second;
        };
        std::vector<int32_t> withFixed;
        auto removedBy = [&](const std::vector<int32_t>& picked) -> const std::vector<int32_t>& {
            if (!fixed) return picked;
            withFixed.clear();
            std::merge(picked.begin(), picked.end(), fixed->begin(), fixed->end(), std::back_inserter(withFixed));
            return withFixed;
        };
        // Where the shares' processes share outcomes, each first solves the
        // outcomes of this unit that fall to it by their key, so that the
        // others find them instead of solving them too. (At the unit where
        // the shares part, each has pairs of its own.)
        if (shared_ && share.count > 1 && u != splitAt) {
            for (size_t si = 0, asked = 0; si < sets.size() && stop == Stop::NO; ++si) {
                const PartialSet& s = sets[si];
                if (s.barrierId >= 0) continue;
                if (ls.empty() && !fixed && s.kinds.empty()) continue;
                const std::optional<std::vector<std::vector<int32_t>>>& picks = picksFor(s);
                // (The pass below stops at this set, reading why the search
                // for its pickings failed, which no later search may change.)
                if (!picks) break;
                for (const auto& [p, kind] : s.kinds) current_[p] = kind;
                for (const std::vector<int32_t>& picked : *picks) {
                    if (++asked % 64 == 0 && !timeLeft()) {
                        stop = Stop::UNKNOWN;
                        if (outOfTime) *outOfTime = true;
                        break;
                    }
                    const std::vector<int32_t>& removed = removedBy(picked);
                    if (!sharedKey(u, removed, nullptr) ||
                        SharedTable::hashOf(sharedKeyBuffer_) % share.count != share.index)
                        continue;
                    if (outcome(u, removed, nullptr) == kUnsolvable) break;
                }
                for (const auto& [p, kind] : s.kinds) current_[p] = base_[p];
            }
        }
        for (size_t si = 0; si < sets.size() && stop == Stop::NO; ++si) {
            const PartialSet& s = sets[si];
            std::optional<Barrier> barrier;
            if (s.barrierId >= 0) barrier = Barrier{s.barrierUnit, s.barrierId};
            // The kinds this set's units left, for the units this one reads.
            for (const auto& [p, kind] : s.kinds) current_[p] = kind;
            const bool asWithNothingRemoved = ls.empty() && !fixed && !barrier && s.kinds.empty();
            const std::optional<std::vector<std::vector<int32_t>>>& picks = picksFor(s);
            if (!picks) {
                // A search cut short by the time says nothing of how many
                // there are.
                if (pickingsOutOfTime) {
                    if (outOfTime) *outOfTime = true;
                } else if (pickingsFailed_[u] == 0 || ls.size() < pickingsFailed_[u]) {
                    pickingsFailed_[u] = ls.size();
                }
                stop = Stop::UNKNOWN;
            }
            for (const std::vector<int32_t>& picked : picks ? *picks : std::vector<std::vector<int32_t>>{}) {
                if (u == splitAt && !inShare(picked)) continue;
                const std::vector<int32_t>& removed = removedBy(picked);
                // The time is read every few tries, and after every few
                // solves, which cost most.
                if (tried % 256 == 255 || unitSolves_ - solvesChecked >= 8) {
                    solvesChecked = unitSolves_;
                    if (unitSolves_ - solvesBefore > mostSolves || !timeLeft()) {
                        if (outOfTime) *outOfTime = true;
                        stop = Stop::UNKNOWN;
                        break;
                    }
                }
                if (++tried > kMostTried) {
                    stop = Stop::UNKNOWN;
                    break;
                }
                PartialSet t{s.hit, {}, s.barrierId, s.barrierUnit};
                for (int32_t l : picked)
                    for (uint32_t e : errorsOf[l]) t.markHit(e);
                // (Every picking hits the errors whose last label lies here
                // that s missed: a set without one never hits every error.)
                const Updates* updates = nullptr;
                int32_t past = -1;
                const int32_t v = asWithNothingRemoved ? base_[u]
                                                       : outcome(u, removed, barrier ? &*barrier : nullptr, &updates, &past);
                if (v == kUnsolvable) {
                    // Some set that hits every error holds this one.
                    stop = Stop::UNSOLVABLE;
                    break;
                }
                for (uint32_t e : endingAt[u]) t.clearHit(e);
                if (v == kBlocks || v == kBlocksBare) {
                    if (barrier && chainLength(barrier->id) >= kMostChained) {
                        stop = Stop::UNKNOWN;
                        break;
                    }
                    // Every later unit is walked after this one (and the
                    // ones that blocked before it), reading only what lies
                    // after it.
                    std::vector<int32_t> key{int32_t(u)};
                    if (v == kBlocks) {
                        key.push_back(-1);
                        key.insert(key.end(), removed.begin(), removed.end());
                        key.push_back(-1);
                        for (uint32_t p : readFrom_[u])
                            if (!barrier || p > barrier->unit) key.push_back(current_[p]);
                    }
                    t.barrierId = barrierOf(std::move(key), u, removed, barrier ? &*barrier : nullptr, past,
                                            v == kBlocksBare);
                    t.barrierUnit = u;
                } else if (v < 0) {
                    stop = Stop::UNKNOWN;
                    break;
                } else {
                    // Past a blocking unit the kinds are not those with
                    // nothing removed: each one a later unit reads is kept.
                    for (const auto& [p, kind] : s.kinds)
                        if (lastReader[p] > u) t.kinds.emplace_back(p, kind);
                    // The units whose open variables it fixed leave their
                    // new kinds to their later readers.
                    if (updates)
                        for (const auto& [p, kind] : *updates) {
                            auto at = std::lower_bound(t.kinds.begin(), t.kinds.end(), std::make_pair(p, INT32_MIN));
                            const bool kept = lastReader[p] > u && (barrier || kind != base_[p]);
                            if (at != t.kinds.end() && at->first == p) {
                                if (kept) at->second = kind;
                                else t.kinds.erase(at);
                            } else if (kept) {
                                t.kinds.insert(at, {p, kind});
                            }
                        }
                    if (lastReader[u] > u && (barrier || v != base_[u])) t.kinds.emplace_back(u, v);
                }
                anyBarrier = anyBarrier || t.barrierId >= 0;
                if (seen.insert(t.key()).second) next.push_back(std::move(t));
                if (next.size() > kMostPartialSets) {
                    stop = Stop::UNKNOWN;
                    break;
                }
            }
            for (const auto& [p, kind] : s.kinds) current_[p] = base_[p];
        }
        if (monotone) dropDominated(next);
        sets = std::move(next);
    }
    if (stop == Stop::UNSOLVABLE) return false;
    if (stop == Stop::UNKNOWN) return std::nullopt;
    return true;
}

}  // namespace qx
