// The cells of one check that hand out fresh variable numbers. Constraint
// generation and the solver draw from the same cells; the check pipeline
// resets them to 1 when a check starts. Each draw returns the value and then
// increments it with an overflow check (Overflow, never a wrap-around).
#pragma once
#include "base/checked.h"

namespace qx {

struct ConstraintCounters {
    Counter tyvarCounter{1};   // implicit type variables (ITYVAR)
    Counter seqvarCounter{1};  // type-sequence variables (ITYSEQVAR)
    Counter envvarCounter{1};  // environment variables (ENVVAR, CSENV)
    Counter orvarCounter{1};   // or-variables (or-types, VODEC)
    Counter markerCounter{1};  // the solver's marker environments (ENVMRK)

    int32_t freshTyvar() { return tyvarCounter.take(); }
    int32_t freshSeqvar() { return seqvarCounter.take(); }
    int32_t freshEnvvar() { return envvarCounter.take(); }
    int32_t freshOrvar() { return orvarCounter.take(); }
    int32_t freshMarker() { return markerCounter.take(); }

    // The next number of each kind.
    struct Reading {
        int32_t tyvar, seqvar, envvar, orvar, marker;
        friend bool operator==(const Reading&, const Reading&) = default;
    };
    Reading read() const {
        return {tyvarCounter.peek(), seqvarCounter.peek(), envvarCounter.peek(), orvarCounter.peek(),
                markerCounter.peek()};
    }
    // Draws, of each kind, as many numbers as were drawn from `from` to `to`:
    // the counters then stand where a repeat of that work would leave them.
    void drawAgain(const Reading& from, const Reading& to) {
        auto again = [](Counter& c, int32_t a, int32_t b) { c.reset(checkedAdd(c.peek(), checkedSub(b, a))); };
        again(tyvarCounter, from.tyvar, to.tyvar);
        again(seqvarCounter, from.seqvar, to.seqvar);
        again(envvarCounter, from.envvar, to.envvar);
        again(orvarCounter, from.orvar, to.orvar);
        again(markerCounter, from.marker, to.marker);
    }

    void reset() {
        tyvarCounter.reset();
        seqvarCounter.reset();
        envvarCounter.reset();
        orvarCounter.reset();
        markerCounter.reset();
    }
};

}  // namespace qx
