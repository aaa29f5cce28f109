// The cells that number fresh type, environment, sequence and or-variables
// during one check.
#pragma once
#include "syntax/checked.h"

namespace qx {

struct ConstraintCounters {
    Counter tyVar{1};
    Counter envVar{1};
    Counter seqVar{1};
    Counter orVar{1};

    void reset() {
        tyVar.reset();
        envVar.reset();
        seqVar.reset();
        orVar.reset();
    }
};

}  // namespace qx
