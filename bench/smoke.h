// `--smoke`, the test suite's quick run of a benchmark: every size is cut
// down to a small one, each measurement runs once, nothing outside this
// project (OCaml) is run, and no timing goal is judged. The run only has to
// end normally and print its report, so that a benchmark that stops
// working is noticed; its correctness checks still count.
#pragma once
#include <string_view>

namespace qx::bench {

inline bool& smokeRunFlag() {
    static bool on = false;
    return on;
}

inline bool smokeRun() { return smokeRunFlag(); }

// Takes a leading --smoke off the arguments; true when it was there.
inline bool takeSmokeOption(int& argc, char**& argv) {
    if (argc > 1 && std::string_view(argv[1]) == "--smoke") {
        smokeRunFlag() = true;
        argv[1] = argv[0];
        ++argv;
        --argc;
    }
    return smokeRun();
}

// The benchmark's size, or the small one in a smoke run.
inline int sized(int full, int smoke) { return smokeRun() ? smoke : full; }

// Whether a timing goal counts as met: a smoke run judges none.
inline bool goalMet(bool met) { return met || smokeRun(); }

}  // namespace qx::bench
