// The parser's shared cells that deferred rule values refer to. One per
// check: each check starts from the initial fixity table.
#pragma once
#include <optional>
#include <string>

#include "grammar/fixity.h"
#include "syntax/region.h"

namespace qx {

struct InfixError {
    std::string message;
    RegionList regions;
};

struct ActionContext {
    std::string currentFileName;
    FixityEnv fixityScopes;
    std::optional<InfixError> infixErrorCell;
};

}  // namespace qx
