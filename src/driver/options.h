// The command line after the input file, read into one options record.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <span>

#include "driver/time_limit.h"

namespace qx {

struct CommandLineOptions {
    bool allowSubtyping = false;
    bool split = false;
    bool session = false;
    bool sanitizer = false;
    bool print = false;
    bool zarvo = false;
    bool help = false;
    bool ascii = false;
    std::optional<TimeLimit> timeLimit;
    std::optional<std::string> output;
    std::string obid;
    std::optional<std::string> lib;
    std::optional<std::string> zarvoDefs;

    friend bool operator==(const CommandLineOptions&, const CommandLineOptions&) = default;
};

// The record before any option word is read.
const CommandLineOptions& defaultCommandLineOptions();

// The record with the time limit read from word, or opts unchanged when
// the word holds no number.
CommandLineOptions parseTimeLimit(std::string_view word, CommandLineOptions opts);

// Applies the option words from left to right; none when a word is not an
// option or a value option has no value ("wrong arguments").
std::optional<CommandLineOptions> readOptions(std::span<const std::string> words,
                                              CommandLineOptions opts);

}  // namespace qx
