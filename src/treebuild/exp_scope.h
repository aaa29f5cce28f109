// The fixity scope of a let, letrec or where expression.
#pragma once
#include "grammar/fixity.h"

namespace qx {

// A fixity scope held open while a let, letrec or where builds its binding
// and its body. Closing is checked on the normal path; when building fails
// the scope is dropped all the same, so that no operator of an abandoned
// binding stays declared for the rest of the run.
class ScopeGuard {
public:
    explicit ScopeGuard(FixityEnv& env) : env_(env), id_(env.openScope()) {}
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;
    void close() {
        open_ = false;
        env_.closeScope(id_);
    }
    ~ScopeGuard() {
        if (open_ && !env_.scopes().empty() && env_.scopes().back().id == id_)
            env_.closeScope(id_);
    }

private:
    FixityEnv& env_;
    int32_t id_;
    bool open_ = true;
};

}  // namespace qx
