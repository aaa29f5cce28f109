// The handlers of top-level declarations. Each returns the declaration's
// environment and the entries it adds to the file's lists of declared
// parameters, headers and constants, in the order they are registered.
#pragma once
#include "constraints/gen.h"

namespace qx {

struct DecResult {
    EnvP env;
    DeclaredNames params;
    DeclaredNames headers;
    DeclaredNames consts;
};

// The names declared so far in the current file.
struct FileNames {
    NameList params;
    NameList headers;
    NameList consts;
};

// DEC_TYFUN, DEC_TYCON, DEC_TYPARAM, DEC_EQTYCON, DEC_ETPARAM.
DecResult gen_dec_typedecl(const Term& d, GenContext& ctx, const NameList& params);
DecResult gen_dec_msgs(const Term& d, GenContext& ctx, const NameList& headers);
DecResult gen_dec_ocons(const Term& d, GenContext& ctx);

}  // namespace qx
