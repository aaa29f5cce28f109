#include "constraints/env.h"

namespace qx {

namespace {

// Moves the sub-environments a node owns into out. Every form is listed, so a
// new form that holds environments cannot be forgotten here.
void takeEnvChildren(Env& e, std::vector<EnvP>& out) {
    std::visit(Overloaded{
                   [&](EnvDep& d) { out.push_back(std::move(d.env)); },
                   [&](EnvApp& a) {
                       out.push_back(std::move(a.first));
                       out.push_back(std::move(a.second));
                   },
                   [](EnvBin&) {},
                   [](EnvErr&) {},
                   [](EnvAcc&) {},
                   [](EnvCst&) {},
                   [](EnvLab&) {},
                   [](EnvNul&) {},
               },
               e.v);
}

void takeItyChildren(Ity& t, std::vector<ItyP>& out) {
    std::visit(Overloaded{
                   [](ItyVar&) {},
                   [&](ItyConApp& c) {
                       std::visit(Overloaded{[&](ItySeqSeq& s) {
                                      for (auto& i : s.items) out.push_back(std::move(i));
                                      s.items.clear();
                                  }},
                                  c.seq);
                   },
               },
               t.v);
}

// Tears down what a node owns alone, iteratively, so that destruction never
// recurses on the depth of the structure.
template <class T, class Take>
void unlinkOwned(T& self, Take take) {
    std::vector<std::shared_ptr<const T>> pending;
    take(self, pending);
    while (!pending.empty()) {
        std::shared_ptr<const T> p = std::move(pending.back());
        pending.pop_back();
        if (p && p.use_count() == 1) take(const_cast<T&>(*p), pending);
    }
}

}  // namespace

Env::~Env() { unlinkOwned(*this, takeEnvChildren); }
Ity::~Ity() { unlinkOwned(*this, takeItyChildren); }

ItyP mkItyVar(int32_t var, EqStatus eq) { return std::make_shared<Ity>(ItyVar{var, eq}); }

ItyP mkItyCon(ItySeq seq, ItyCon con) {
    return std::make_shared<Ity>(ItyConApp{std::move(seq), std::move(con)});
}

EnvP list2env(const std::vector<EnvP>& envs) {
    if (envs.empty()) return mkEnv(EnvNul{});
    // Built from the end, so the first environment encloses the others.
    EnvP acc = envs.back();
    for (size_t i = envs.size() - 1; i-- > 0;) acc = mkEnv(EnvApp{envs[i], std::move(acc)});
    return acc;
}

}  // namespace qx
