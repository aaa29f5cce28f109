#include "lexer/token_stream.h"

#include "lexer/scanner.h"
#include "syntax/pool.h"
#include "syntax/failures.h"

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

const TokenPair& readCell(const TokenStream& s) {
    if (!s) throw Impossible("reading a token stream that does not exist");
    TokenCell& cell = *s;
    if (cell.pair) return *cell.pair;
    if (!cell.scanner) throw Impossible("reading a token stream without a scanner");
    // The token is scanned into its place in the cell; a failure leaves the
    // cell unread.
    TokenPair& p = cell.pair.emplace();
    try {
        cell.scanner->next(p.token);
    } catch (...) {
        cell.pair.reset();
        throw;
    }
    p.rest = makePooled<TokenCell>();
    p.rest->scanner = std::move(cell.scanner);
    return p;
}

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
