// The fixity environment: a stack of scopes of operator tables, innermost
// first, that infix resolution consults while a tree is built.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/checked.h"

namespace qx {

struct Fixity {
    int32_t precedence = 0;
    uint8_t leftAssoc = 1;  // 1: left-associative (infix), 0: right (infixr)
    friend bool operator==(const Fixity&, const Fixity&) = default;
};

struct FixityScope {
    int32_t id = 0;
    std::map<std::string, Fixity, std::less<>> table;
};

// Copyable on purpose: a parse can snapshot it and put it back when a file
// is replaced by its error tree.
class FixityEnv {
public:
    // Stack [(0, initial table)], scope counter 1.
    FixityEnv();

    int32_t openScope();
    void closeScope(int32_t id);
    void addInfixOperator(int32_t precedence, const std::string& op);
    void addInfixrOperator(int32_t precedence, const std::string& op);
    bool isInfixOperator(std::string_view word) const;
    std::optional<Fixity> lookupFixity(std::string_view word) const;

    const std::vector<FixityScope>& scopes() const { return scopes_; }  // outermost first
    int32_t nextScopeId() const { return scopeCounter_.peek(); }

private:
    void add(int32_t precedence, uint8_t assoc, const std::string& op);
    void noteFirstByte(std::string_view op) {
        if (!op.empty()) firstBytes_[uint8_t(op[0]) >> 6] |= uint64_t(1) << (uint8_t(op[0]) & 63);
    }
    bool mayBeOperator(std::string_view word) const {
        return word.empty() || (firstBytes_[uint8_t(word[0]) >> 6] >> (uint8_t(word[0]) & 63) & 1);
    }
    std::vector<FixityScope> scopes_;  // back() is the innermost scope
    // The first bytes of every operator ever declared (kept when its scope
    // closes): most words of a program start otherwise and need no lookup.
    uint64_t firstBytes_[4] = {};
    Counter scopeCounter_{1};
};

// The built-in infix operators: (precedence, left-associative flag, operator).
struct InitialFixityRow {
    int32_t precedence;
    uint8_t leftAssoc;
    const char* op;
};
const std::vector<InitialFixityRow>& initialFixityRows();

}  // namespace qx
