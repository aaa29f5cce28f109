#include "translate/context.h"

#include <ostream>

#include "platform/console.h"

namespace qx::tr {

const VidSet& reservedTermNames() {
    static const VidSet names{"bag-map", "bag-eq", "lambda", "pair", "eclass",
                              "normal-locally-programmable", "programmable", "variable"};
    return names;
}

void flushDump(std::ostream& out) {
    out.flush();
    if (!out) throw OutputError("flushOut");
}

zarvo::zarvo_term mkInstanceTerm(const TranslationContext& ctx, const std::string& name,
                                 std::vector<zarvo::zarvo_term> args) {
    std::vector<zarvo::zarvo_parameter> params;
    if (!ctx.objectId.empty()) params.push_back({"o", ctx.objectId});
    std::vector<zarvo::zarvo_bterm> bs;
    bs.reserve(args.size());
    for (auto& a : args) bs.push_back(zarvo::plainBterm(std::move(a)));
    return zarvo::mk_zarvo_term(ctx.namePrefix + name, std::move(params), std::move(bs));
}

}  // namespace qx::tr
