// Stand-in for the scanner's token stream while the scanner is not part of
// the build: streams made of given tokens only (prependToken chains). The
// build leaves this file out as soon as the lexer defines the stream itself.
#include "lexer/token_stream.h"

#include <vector>

#include "syntax/failures.h"

namespace qx {

TokenCell::~TokenCell() {
    // Release a long read chain iteratively.
    std::vector<TokenStream> pending;
    if (pair && pair->rest) pending.push_back(std::move(pair->rest));
    while (!pending.empty()) {
        TokenStream s = std::move(pending.back());
        pending.pop_back();
        if (s && s.use_count() == 1 && s->pair && s->pair->rest) pending.push_back(std::move(s->pair->rest));
    }
}

TokenPair get(const TokenStream& s) {
    if (!s) throw Impossible("read past the end of a token stream");
    if (s->pair) return *s->pair;
    throw Unimplemented("scanner");
}

TokenStream makeTokenStream(std::shared_ptr<ScannerState> scanner) {
    auto c = std::make_shared<TokenCell>();
    c->scanner = std::move(scanner);
    return c;
}

TokenStream prependToken(Token t, TokenStream rest) {
    auto c = std::make_shared<TokenCell>();
    c->pair = TokenPair{std::move(t), std::move(rest)};
    return c;
}

}  // namespace qx
