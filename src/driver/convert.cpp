#include "driver/convert.h"

#include "platform/console.h"
#include "simplify/simplify.h"
#include "translate/program.h"
#include "syntax/failures.h"

namespace qx {

namespace {

// Whatever an earlier conversion left behind, a failed one included, is
// gone before the next one starts: each run sees only its own program.
void clearConversionState(TranslationCells& cells, tr::TranslationContext& t) {
    clearFreshNames(cells.freshNames);
    cells.declaredParameters.clear();
    t.boundNames.clear();
    t.declaredParameters.clear();
    t.usedParameters.clear();
    t.userDefinitions.clear();
    t.constantArities.clear();
    t.deciderTable.clear();
    t.namePrefix.clear();
    t.objectId.clear();
    t.solvedEnvironment.reset();
}

}  // namespace

std::vector<zarvo::zarvo_term> convertCheckedProgram(DriverContext& ctx, const TermP& checkedTree,
                                                     const EnvP& env, const RunConfig& config,
                                                     const std::string& path) {
    if (ctx.translationCells == nullptr || ctx.translation == nullptr) throw Impossible("no translation context");
    clearConversionState(*ctx.translationCells, *ctx.translation);
    OutStreamView out(ctx.out);
    SimplifyContext sc{*ctx.translationCells, ctx.cells.terms.label, out};
    const TermP simplified = simplify(sc, checkedTree);
    out.flush();
    // The translation's own solve reports nothing: the check has shown the
    // typeof reports already.
    SolverSettings settings = makeSolverSettings();
    tr::LibraryObjectContext objects(*ctx.translation);
    tr::ProgramConversion conv{objects, *ctx.translationCells, settings, ctx.cells.counters};
    std::vector<zarvo::zarvo_term> result =
        tr::toZarvoProgram(conv, simplified, env, config.allowSubtyping, config.obid, path);
    out.flush();
    return result;
}

}  // namespace qx
