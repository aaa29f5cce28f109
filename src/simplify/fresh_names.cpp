/*
 * Hands out identifiers from cells the caller owns: a reset fills them, freshId turns to drawName
 * only while the candidate is rejected, and after a clear a draw throws.
 */
#include "simplify/fresh_names.h"

#include "base/failures.h"

namespace qx {

void resetFreshNames(FreshNameCells& cells, const Term& program) {
    cells.usedIdentifiers = getVIdentsTerm(program);
    cells.idStream = IdStream{};
}

void clearFreshNames(FreshNameCells& cells) {
    cells.usedIdentifiers.clear();
    cells.idStream.reset();
}

std::string drawName(FreshNameCells& cells) {
    if (!cells.idStream) throw Impossible("the id stream is not set yet");
    IdStream& s = *cells.idStream;
    // The wrap waits for the next draw: after zz nextLetter is 26, so the prefix becomes zz and
    // the name zza.
    if (s.nextLetter == 26) {
        s.prefix += 'z';
        s.nextLetter = 0;
    }
    std::string name = s.prefix;
    name += char('a' + s.nextLetter);
    ++s.nextLetter;
    return name;
}

// The loop ends only when avoided accepts a name.
std::string freshId(FreshNameCells& cells, std::string_view base,
                    const std::function<bool(std::string_view)>& avoided) {
    std::string name(base);
    while (avoided(name)) name = drawName(cells);
    cells.usedIdentifiers.insert(name);
    return name;
}

std::string freshId(FreshNameCells& cells, std::string_view base, const VidSet& avoid) {
    return freshId(cells, base, [&](std::string_view n) { return avoid.count(n) != 0; });
}

}  // namespace qx
