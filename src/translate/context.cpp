#include "translate/context.h"

#include <ostream>

#include "platform/console.h"
#include "syntax/failures.h"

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

void dumpWrongFormat(std::ostream& out, const Term& n) {
    out << toString_term(n);
    flushDump(out);
    throw Impossible("wrong term format");
}

std::string identifierName(const Term& n) {
    if (!n.children.empty() || (n.kind != ID_TYVAR && n.kind != ID_TYCON && n.kind != ID_VID))
        throw Impossible("term is not an identifier");
    return n.value;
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
