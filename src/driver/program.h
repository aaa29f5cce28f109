// The program from its argument list to its exit status: start-up, the
// version banner, the command line, the one run of a mode under the
// top-level failure handler, and the end of the program.
#pragma once
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace qx {

// The banner line followed by an empty line.
std::string_view versionBanner();

// What the top-level handler prints for a failure that left the run.
std::string topLevelFailureText(std::exception_ptr failure);

// Writes a final message as it stands and flushes; a failure of standard
// output goes on to the caller.
void printMessage(OutStream& out, std::string_view text);

// The program's work on the given arguments (program name excluded).
// Returns the exit status; a failure outside the top-level handler (start-up,
// banner, usage text, messages about the command line) is raised.
int quillexMain(const std::vector<std::string>& args, OutStream& out);

// The whole process: runs quillexMain on a thread with a large stack,
// reports a failure that escapes it on the error stream (status 1), and
// flushes standard output at the end.
int runProgram(const std::vector<std::string>& args);

}  // namespace qx
