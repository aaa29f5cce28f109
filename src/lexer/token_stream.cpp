#include "lexer/token_stream.h"

#include "base/failures.h"
#include "base/pool.h"
#include "lexer/scanner.h"

namespace qx {

void TokenCell::releaseChain() {
    // Unlink the chain of cells that only we keep alive, one at a time.
    TokenStream next = std::move(pair->rest);
    while (next && next.use_count() == 1) {
        TokenStream after;
        if (next->pair) after = std::move(next->pair->rest);
        next = std::move(after);
    }
}

// readCell is defined with the scanner (lexer/scanner.cpp), so that the
// scan of a token compiles into it.

TokenStream makeTokenStream(std::shared_ptr<ScannerState> scanner) {
    auto cell = makePooled<TokenCell>();
    cell->scanner = std::move(scanner);
    return cell;
}

TokenStream prependToken(Token t, TokenStream rest) {
    auto cell = makePooled<TokenCell>();
    cell->pair.emplace(std::move(t), std::move(rest));
    return cell;
}

}  // namespace qx
