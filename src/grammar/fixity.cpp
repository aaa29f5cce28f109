/*
 * Keeps operator fixities in a stack of scope tables and searches them from the innermost
 * outwards. A declaration goes into the innermost table and marks its first byte in a filter
 * shared by all scopes, which lookups test before any table. Scopes close in the reverse of their
 * opening order.
 */
#include "grammar/fixity.h"

#include "base/failures.h"

namespace qx {

const std::vector<InitialFixityRow>& initialFixityRows() {
    static const std::vector<InitialFixityRow> rows = {
        {1, 1, "||"}, {1, 1, "until"},
        {2, 1, "?"},  {2, 1, "??"},
        {4, 1, "="},  {4, 1, "=="}, {4, 1, "<>"}, {4, 1, ">"}, {4, 1, "<"}, {4, 1, ">="}, {4, 1, "<="},
        {5, 0, "."},  {5, 0, "++"}, {5, 0, "@"},
        {6, 1, "+"},  {6, 1, "-"},
        {7, 1, "*"},  {7, 1, "/"},
    };
    return rows;
}

FixityEnv::FixityEnv() {
    FixityScope top;
    top.id = 0;
    for (const auto& r : initialFixityRows()) {
        top.table[r.op] = {r.precedence, r.leftAssoc};
        noteFirstByte(r.op);
    }
    scopes_.push_back(std::move(top));
}

int32_t FixityEnv::openScope() {
    int32_t n = scopeCounter_.take();
    scopes_.push_back({n, {}});
    return n;
}

void FixityEnv::closeScope(int32_t id) {
    if (scopes_.empty()) throw Impossible("leaving an empty scope?!");
    if (scopes_.back().id != id) throw Impossible("leaving another scope?!");
    scopes_.pop_back();
}

void FixityEnv::add(int32_t precedence, uint8_t assoc, const std::string& op) {
    if (scopes_.empty()) throw Impossible("cannot add operator to empty scope");
    // Redeclaring an operator in the same scope replaces its entry; an outer scope's entry is only
    // shadowed and shows again once this scope closes.
    scopes_.back().table[op] = {precedence, assoc};
    noteFirstByte(op);
}
void FixityEnv::addInfixOperator(int32_t p, const std::string& op) { add(p, 1, op); }
void FixityEnv::addInfixrOperator(int32_t p, const std::string& op) { add(p, 0, op); }

bool FixityEnv::isInfixOperator(std::string_view word) const { return lookupFixity(word).has_value(); }

std::optional<Fixity> FixityEnv::lookupFixity(std::string_view word) const {
    // Bits outlive their scopes, so a set bit may be stale and the tables still decide; a clear
    // bit rules the word out.
    if (!mayBeOperator(word)) return std::nullopt;
    for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
        auto f = it->table.find(word);
        if (f != it->table.end()) return f->second;
    }
    return std::nullopt;
}

}  // namespace qx
