/*
 * Turns the argument list into one of three outcomes: show the usage, show a message, or run with
 * an option list. The first argument is the input file and the rest are read over the defaults.
 * The conflict test has to come before the list is built, because the builder picks one mode by a
 * fixed order and would drop a second one without a word.
 */
#include "driver/run_options.h"

#include <array>
#include <span>

#include "base/messages.h"

namespace qx {

namespace {

// Pointers to members let one loop test every pair by reading both flags from the same record.
struct Conflict {
    bool CommandLineOptions::*first;
    bool CommandLineOptions::*second;
    std::string_view message;
};

// Tested in this order; only the first that holds is reported.
constexpr auto conflicts = std::to_array<Conflict>({
    {&CommandLineOptions::zarvo, &CommandLineOptions::ascii, msg::conflictZarvoAscii},
    {&CommandLineOptions::zarvo, &CommandLineOptions::sanitizer, msg::conflictZarvoSanity},
    {&CommandLineOptions::zarvo, &CommandLineOptions::session, msg::conflictZarvoSession},
    {&CommandLineOptions::ascii, &CommandLineOptions::sanitizer, msg::conflictAsciiSanity},
    {&CommandLineOptions::ascii, &CommandLineOptions::session, msg::conflictAsciiSession},
    {&CommandLineOptions::sanitizer, &CommandLineOptions::session, msg::conflictSanitySession},
});

}  // namespace

// The six rows cover every pair of the four mode flags, so nullopt means that at most one mode is
// set. With zarvo, ascii and session all set, the zarvo and ascii row answers.
std::optional<std::string_view> optionConflict(const CommandLineOptions& opts) {
    for (const Conflict& c : conflicts)
        if (opts.*c.first && opts.*c.second) return c.message;
    return std::nullopt;
}

RunOptions buildRunOptions(const std::string& inputFile, const CommandLineOptions& opts) {
    using K = RunOptionKind;
    RunOptions list;
    list.push_back(RunOption::withText(K::OPT_FILE, inputFile));
    const bool library = !opts.zarvo && opts.ascii;
    if (opts.zarvo) {
        list.push_back(RunOption::flag(K::OPT_ZARVO));
        list.push_back(RunOption::withText(K::OPT_OBID, opts.obid));
    } else if (opts.ascii) {
        list.push_back(RunOption::flag(K::OPT_ASCII));
    } else if (opts.sanitizer) {
        list.push_back(RunOption::flag(K::OPT_SANITIZER));
    } else if (opts.session) {
        list.push_back(RunOption::flag(K::OPT_SESSION));
        list.push_back(RunOption::withText(K::OPT_OBID, opts.obid));
    }
    if (opts.output) list.push_back(RunOption::withText(K::OPT_OUTPUT, *opts.output));
    if (opts.lib) list.push_back(RunOption::withText(K::OPT_LIB, *opts.lib));
    // Split and print go only to a library run, the time limit and subtyping only to the other
    // modes; an option that does not fit the mode is left out silently.
    if (library) {
        if (opts.split) list.push_back(RunOption::flag(K::OPT_SPLIT));
        if (opts.print) list.push_back(RunOption::flag(K::OPT_PRINT));
    } else {
        if (opts.timeLimit) list.push_back(RunOption::withTime(*opts.timeLimit));
        if (opts.allowSubtyping) list.push_back(RunOption::flag(K::OPT_SUBTYPING));
    }
    if (opts.zarvoDefs) list.push_back(RunOption::withText(K::OPT_ZARVO_DEFS, *opts.zarvoDefs));
    return list;
}

CommandLineOutcome readCommandLine(const std::vector<std::string>& args) {
    // The empty test guards both args[0] and the subspan(1) below. Help in first place is caught
    // here, as it would otherwise be taken for the input file.
    if (args.empty() || args[0] == "--help") return ShowUsage{};
    std::optional<CommandLineOptions> opts =
        readOptions(std::span(args).subspan(1), defaultCommandLineOptions());
    if (!opts) return ShowMessage{msg::wrongArguments};
    if (opts->help) return ShowUsage{};
    if (std::optional<std::string_view> conflict = optionConflict(*opts)) return ShowMessage{*conflict};
    return RunMode{buildRunOptions(args[0], *opts)};
}

}  // namespace qx
