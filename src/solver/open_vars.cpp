#include "solver/open_vars.h"

#include <utility>

#include "base/depth_guard.h"

namespace qx {

ItySeqP mapFreeVars(const ItySeqP& s, const Bound& b, const FreeVarMap& f) {
    ensureStackRoom();
    if (!s->open) return s;
    return std::visit(Overloaded{
                          [&](const ItySeqSeq& x) -> ItySeqP {
                              ItyList items;
                              bool same = true;
                              for (const ItyP& i : x.items) {
                                  ItyP m = mapFreeVars(i, b, f);
                                  if (!m) return nullptr;
                                  same = same && m == i;
                                  items.push_back(std::move(m));
                              }
                              return same ? s : mkItySeqSeq(std::move(items), x.label);
                          },
                          [&](const ItySeqVar& v) -> ItySeqP { return f.seq(v.var); },
                          [&](const ItySeqDep& d) -> ItySeqP {
                              ItySeqP m = mapFreeVars(d.seq, b, f);
                              if (!m) return nullptr;
                              return m == d.seq ? s : mkItySeqDep(std::move(m), d.labels);
                          },
                      },
                      s->v);
}

ItyP mapFreeVars(const ItyP& t, const Bound& b, const FreeVarMap& f) {
    ensureStackRoom();
    return std::visit(Overloaded{
                          [&](const ItyVar& v) -> ItyP {
                              if (v.var == 0 || b.tyVars.count(v.var) != 0) return t;
                              return f.ty(v);
                          },
                          [&](const ItyEtv& e) -> ItyP { return b.etvs.count(e.name) != 0 ? t : nullptr; },
                          [&](const ItyConApp& c) -> ItyP {
                              ItySeqP m = mapFreeVars(c.seq, b, f);
                              if (!m) return nullptr;
                              return m == c.seq ? t : mkItyCon(std::move(m), c.con);
                          },
                          [&](const ItyOr& o) -> ItyP {
                              if (b.orVars.count(o.choice.orVar) == 0) return nullptr;
                              ItySeqP m = mapFreeVars(o.choice.seq, b, f);
                              if (!m) return nullptr;
                              return m == o.choice.seq ? t
                                                       : mkItyOr(OrSeq{std::move(m), o.choice.orVar, o.choice.label});
                          },
                          [&](const ItyDep& d) -> ItyP {
                              ItyP m = mapFreeVars(d.ity, b, f);
                              if (!m) return nullptr;
                              return m == d.ity ? t : mkItyDep(std::move(m), d.labels);
                          },
                      },
                      t->v);
}

}  // namespace qx
