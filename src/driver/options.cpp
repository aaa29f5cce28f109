/*
 * Reads option words into a CommandLineOptions record. readOptions walks the words once, maps each
 * through lookupOption to an Opt, and either sets a flag or takes the following word as a value.
 * Later words overwrite earlier ones, and one bad word gives up the whole record.
 */
#include "driver/options.h"

#include <array>

namespace qx {

namespace {

// One enumerator per meaning, not per spelling: -t, -time, --t and --time all become Time.
enum class Opt {
    Ascii, AsciiSplit, Sanitizer, Subtyping, Help, Print, Zarvo, Session,
    Obid, Time, Output, Lib, ZarvoDefs
};

struct OptionWord {
    std::string_view word;
    Opt opt;
};

// Every option in its one-dash and its two-dash form.
constexpr auto optionWords = std::to_array<OptionWord>({
    {"-ascii", Opt::Ascii}, {"-ascii-split", Opt::AsciiSplit}, {"-sanitizer", Opt::Sanitizer},
    {"-subtyping", Opt::Subtyping}, {"-help", Opt::Help}, {"-print", Opt::Print},
    {"-zarvo", Opt::Zarvo}, {"-session", Opt::Session}, {"-obid", Opt::Obid},
    {"-t", Opt::Time}, {"-time", Opt::Time}, {"-o", Opt::Output}, {"-output", Opt::Output},
    {"-lib", Opt::Lib}, {"-zarvo-defs", Opt::ZarvoDefs},
    {"--zarvo-defs", Opt::ZarvoDefs}, {"--lib", Opt::Lib}, {"--output", Opt::Output},
    {"--o", Opt::Output}, {"--time", Opt::Time}, {"--t", Opt::Time}, {"--obid", Opt::Obid},
    {"--session", Opt::Session}, {"--zarvo", Opt::Zarvo}, {"--print", Opt::Print},
    {"--help", Opt::Help}, {"--subtyping", Opt::Subtyping}, {"--sanitizer", Opt::Sanitizer},
    {"--ascii-split", Opt::AsciiSplit}, {"--ascii", Opt::Ascii},
});

// Matches the whole word exactly, so abbreviations, other letter case and forms like -o=file are
// not found.
std::optional<Opt> lookupOption(std::string_view word) {
    for (const OptionWord& o : optionWords)
        if (o.word == word) return o.opt;
    return std::nullopt;
}

}  // namespace

// One constant record, built on the first call and shared by all callers, who copy it to change
// it.
const CommandLineOptions& defaultCommandLineOptions() {
    static const CommandLineOptions defaults{};
    return defaults;
}

CommandLineOptions parseTimeLimit(std::string_view word, CommandLineOptions opts) {
    // An unreadable word keeps an earlier limit, so a good -t followed by a bad one leaves the
    // good one in force.
    if (std::optional<TimeLimit> t = TimeLimit::read(word)) opts.timeLimit = std::move(*t);
    return opts;
}

std::optional<CommandLineOptions> readOptions(std::span<const std::string> words,
                                              CommandLineOptions opts) {
    for (size_t i = 0; i < words.size(); ++i) {
        std::optional<Opt> opt = lookupOption(words[i]);
        if (!opt) return std::nullopt;
        // Flags continue with the next word; value options break out of this switch to the code
        // below it.
        switch (*opt) {
        // Both ASCII options set split, so the last one wins: -ascii-split -ascii ends with split
        // false.
        case Opt::Ascii: opts.ascii = true; opts.split = false; continue;
        case Opt::AsciiSplit: opts.ascii = true; opts.split = true; continue;
        case Opt::Sanitizer: opts.sanitizer = true; continue;
        case Opt::Subtyping: opts.allowSubtyping = true; continue;
        case Opt::Help: opts.help = true; continue;
        case Opt::Print: opts.print = true; continue;
        case Opt::Zarvo: opts.zarvo = true; continue;
        case Opt::Session: opts.session = true; continue;
        case Opt::Obid:
        case Opt::Time:
        case Opt::Output:
        case Opt::Lib:
        case Opt::ZarvoDefs:
            break;
        }
        // A value option: the next word is its value, whatever it looks like.
        if (i + 1 == words.size()) return std::nullopt;
        // Advancing i consumes the value, so it is never looked up as an option: -o -help sets
        // output to "-help" and leaves help false.
        const std::string& value = words[++i];
        switch (*opt) {
        case Opt::Obid: opts.obid = value; break;
        // The record is moved in and assigned back, so the options read so far survive an
        // unreadable limit.
        case Opt::Time: opts = parseTimeLimit(value, std::move(opts)); break;
        case Opt::Output: opts.output = value; break;
        case Opt::Lib: opts.lib = value; break;
        // The only value option that also sets a flag: giving it turns print on as well.
        case Opt::ZarvoDefs: opts.zarvoDefs = value; opts.print = true; break;
        case Opt::Ascii:
        case Opt::AsciiSplit:
        case Opt::Sanitizer:
        case Opt::Subtyping:
        case Opt::Help:
        case Opt::Print:
        case Opt::Zarvo:
        case Opt::Session:
            break;  // flags were handled above
        }
    }
    return opts;
}

}  // namespace qx
