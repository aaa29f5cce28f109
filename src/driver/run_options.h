// From the finished options record to what `run` receives: the help
// request, the option conflicts, and the option list of the one mode.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "driver/options.h"
#include "driver/time_limit.h"

namespace qx {

enum class RunOptionKind {
    OPT_FILE, OPT_OUTPUT, OPT_LIB, OPT_TIME, OPT_OBID, OPT_ZARVO_DEFS,
    OPT_ZARVO, OPT_ASCII, OPT_SPLIT, OPT_PRINT, OPT_SANITIZER, OPT_SESSION, OPT_SUBTYPING
};

// One setting for `run`. `text` carries the value of OPT_FILE, OPT_OUTPUT,
// OPT_LIB, OPT_OBID and OPT_ZARVO_DEFS, `time` that of OPT_TIME; the
// others are flags.
struct RunOption {
    RunOptionKind kind;
    std::string text;
    TimeLimit time;

    static RunOption flag(RunOptionKind k) { return {k, {}, {}}; }
    static RunOption withText(RunOptionKind k, std::string t) { return {k, std::move(t), {}}; }
    static RunOption withTime(TimeLimit t) { return {RunOptionKind::OPT_TIME, {}, std::move(t)}; }
    friend bool operator==(const RunOption&, const RunOption&) = default;
};
using RunOptions = std::vector<RunOption>;

// The message of the first pair of options that cannot be used together.
std::optional<std::string_view> optionConflict(const CommandLineOptions& opts);

// The option list of the mode that opts select; assumes no conflict.
RunOptions buildRunOptions(const std::string& inputFile, const CommandLineOptions& opts);

// What the command line asks for, decided before anything runs.
struct ShowUsage {};
struct ShowMessage {
    std::string_view text;  // "wrong arguments" or a conflict message
};
struct RunMode {
    RunOptions options;
};
using CommandLineOutcome = std::variant<ShowUsage, ShowMessage, RunMode>;

// The whole reading of the argument list (program name excluded).
CommandLineOutcome readCommandLine(const std::vector<std::string>& args);

}  // namespace qx
