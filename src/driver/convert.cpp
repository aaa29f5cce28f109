#include "driver/convert.h"

#include "platform/console.h"
#include "simplify/simplify.h"
#include "syntax/failures.h"

namespace qx {

std::vector<zarvo::zarvo_term> convertCheckedProgram(DriverContext& ctx, const TermP& checkedTree,
                                                     const EnvP& env, const RunConfig& config,
                                                     const std::string& path) {
    if (ctx.translationCells == nullptr || ctx.translation == nullptr) throw Impossible("no translation context");
    OutStreamView out(ctx.out);
    SimplifyContext sc{*ctx.translationCells, ctx.cells.terms.label, out};
    const TermP simplified = simplify(sc, checkedTree);
    out.flush();
    (void)simplified;
    (void)env;
    (void)config;
    (void)path;
    throw Unimplemented("program translation");
}

}  // namespace qx
