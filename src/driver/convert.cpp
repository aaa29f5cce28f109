/*
 * Simplifies a checked tree and then translates it into library objects, with both steps drawing
 * on the same translation cells and writing to the same output stream.
 */
#include "driver/convert.h"

#include "base/failures.h"
#include "platform/console.h"
#include "simplify/simplify.h"
#include "translate/program.h"

namespace qx {

std::vector<zarvo::zarvo_term> convertCheckedProgram(DriverContext& ctx, const TermP& checkedTree,
                                                     const EnvP& env, const RunConfig& config,
                                                     const std::string& path,
                                                     const std::shared_ptr<const KeptSolve>& solved) {
    // Must come before the first use of either pointer, since both are dereferenced below without
    // another test.
    if (ctx.translationCells == nullptr || ctx.translation == nullptr) throw Impossible("no translation context");
    OutStreamView out(ctx.out);
    SimplifyContext sc{*ctx.translationCells, ctx.cells.terms.label, out};
    const TermP simplified = simplify(sc, checkedTree);
    out.flush();
    // A solve of the translation's own reports nothing: the check has shown
    // the typeof reports already.
    SolverSettings settings = makeSolverSettings();
    tr::LibraryObjectContext objects(*ctx.translation);
    tr::ProgramConversion conv{objects, *ctx.translationCells, settings, ctx.cells.counters};
    // solved.get() is null when no solve was given; otherwise the caller's shared pointer keeps
    // the solve alive during the call.
    std::vector<zarvo::zarvo_term> result =
        tr::toZarvoProgram(conv, simplified, env, config.allowSubtyping, config.obid, path, solved.get());
    out.flush();
    return result;
}

}  // namespace qx
