// Fresh identifiers for the simplifier and the translation into library
// objects: one name stream and one record of every name handed out, both
// set up when a pass over a program starts and cleared when it ends.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "syntax/free_ids.h"
#include "syntax/term.h"

namespace qx {

// The names still to come: prefix followed by each letter from nextLetter
// to 'z'; when the letters run out the prefix grows by one 'z'.
struct IdStream {
    std::string prefix = "z";
    uint8_t nextLetter = 0;  // 0 is 'a', 26 means all used
};

struct FreshNameCells {
    std::optional<IdStream> idStream;  // unset outside a pass
    VidSet usedIdentifiers;            // every name of the tree and every name handed out
};

// Start of a pass over program: the stream starts again at za and the used
// set holds the program's value identifiers.
void resetFreshNames(FreshNameCells& cells, const Term& program);
// End of a pass: stream unset, used set empty.
void clearFreshNames(FreshNameCells& cells);

// The next name of the stream, which moves on past it. Throws Impossible
// "the id stream is not set yet" when the stream is unset.
std::string drawName(FreshNameCells& cells);

// A name that `avoided` rejects is not returned. base itself when it is not
// rejected (the stream is not touched); otherwise the first drawn name that
// is not rejected, every name drawn on the way being consumed. The result is
// added to the used set, which is never consulted here.
std::string freshId(FreshNameCells& cells, std::string_view base,
                    const std::function<bool(std::string_view)>& avoided);
std::string freshId(FreshNameCells& cells, std::string_view base, const VidSet& avoid);

}  // namespace qx
