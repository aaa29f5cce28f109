// Running an external program and waiting for it, and how busy the
// machine is.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system_error.h"

namespace qx {

struct ProgramEnd {
    bool signalled;  // ended by a signal rather than by exiting
    int number;      // the exit status, or the signal
};

// Runs argv[0], looked up on PATH, with argv as its argument words (no
// shell is involved, so no character of any word is interpreted), and
// waits for it to end. The program shares this process's standard streams;
// buffered output must be flushed before. The broken-pipe signal, ignored
// here, is restored to its default for the program. SystemError when it
// cannot be started or waited for.
ProgramEnd runProgramAndWait(const std::vector<std::string>& argv);

// The cores this process may run on: those of its affinity mask (a
// container or taskset may leave it fewer than the machine has), or the
// machine's online ones where the mask cannot be read; at least 1.
size_t usableCores();
// The cores that other work keeps busy now: the tasks running or ready to
// run besides the caller, as the kernel counts them; where that count cannot
// be read, the load average over the last minute (which lags: it still
// holds work that has just ended), or 0.
double busyCores();
// The tasks running or ready to run besides the reader, read off the text
// of /proc/loadavg; none where the text does not hold that count.
std::optional<double> runningBesidesReader(std::string_view loadavg);

}  // namespace qx
