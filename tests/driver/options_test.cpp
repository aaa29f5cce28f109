/*
 * Checks how command line words become a run, stage by stage. Words are first read into a
 * CommandLineOptions, then checked for a pair of modes that exclude each other, then turned into
 * an ordered RunOptions list with the input file at its head. The last test goes through
 * readCommandLine, which takes the whole line and yields usage, a message or a run. The tests
 * share read, which starts from the default options each time, so no case depends on another.
 */
#include "driver/options.h"

#include <gtest/gtest.h>

#include "base/messages.h"
#include "driver/run_options.h"

namespace qx {
namespace {

using K = RunOptionKind;

std::optional<CommandLineOptions> read(std::vector<std::string> words) {
    return readOptions(words, defaultCommandLineOptions());
}

TEST(ReadOptions, LaterWordsOverwriteEarlierOnes) {
    // The time is the exception to overwriting: "abc" is not a number, so it neither fails the
    // read nor clears the 50 set before it.
    auto o = read({"-o", "a", "--output", "b", "-t", "50", "-t", "abc", "-lib", "x", "--lib", "y"});
    ASSERT_TRUE(o);
    EXPECT_EQ(o->output, "b");
    EXPECT_EQ(o->lib, "y");
    EXPECT_EQ(o->timeLimit->toString(), "50");

    // The two words are not symmetric: -ascii-split turns on both fields, while a later -ascii
    // keeps ascii and turns split off again.
    auto splitLast = read({"-ascii", "-ascii-split"});
    EXPECT_TRUE(splitLast->ascii);
    EXPECT_TRUE(splitLast->split);
    auto asciiLast = read({"--ascii-split", "--ascii"});
    EXPECT_TRUE(asciiLast->ascii);
    EXPECT_FALSE(asciiLast->split);
}

TEST(ReadOptions, EveryWordInBothForms) {
    for (const char* dashes : {"-", "--"}) {
        auto w = [&](const char* name) { return std::string(dashes) + name; };
        // The word print is left out on purpose of this list, yet e expects print to be true, so
        // another word here must set it. "+7" shows that a leading plus sign is accepted in a
        // time.
        auto o = read({w("subtyping"), w("session"), w("sanitizer"), w("zarvo"), w("help"),
                       w("ascii-split"), w("obid"), "id", w("time"), "+7", w("output"), "out",
                       w("lib"), "l", w("zarvo-defs"), "d"});
        ASSERT_TRUE(o) << dashes;
        // Fields not set below keep their initial value, so the comparison also fails if a word
        // changes something it should not.
        CommandLineOptions e;
        e.allowSubtyping = e.session = e.sanitizer = e.zarvo = e.help = true;
        e.ascii = e.split = e.print = true;
        e.obid = "id";
        e.timeLimit = TimeLimit::fromInt(7);
        e.output = "out";
        e.lib = "l";
        e.zarvoDefs = "d";
        EXPECT_EQ(*o, e) << dashes;
        EXPECT_EQ(read({w("print")})->print, true);
        EXPECT_EQ(read({w("t"), "3"})->timeLimit, TimeLimit::fromInt(3));
        EXPECT_EQ(read({w("o"), "f"})->output, "f");
    }
}

TEST(ReadOptions, ValuesAreTakenWhateverTheyLookLike) {
    // -obid consumes "-print" and -o consumes "-t", so neither acts as an option and the last word
    // is not a -t that lacks its value.
    auto o = read({"-obid", "-print", "-o", "-t"});
    ASSERT_TRUE(o);
    EXPECT_EQ(o->obid, "-print");
    EXPECT_FALSE(o->print);
    EXPECT_EQ(o->output, "-t");
    EXPECT_FALSE(o->timeLimit);
    EXPECT_EQ(read({"-o", ""})->output, "");
}

TEST(ReadOptions, WrongArguments) {
    // One bad word rejects the whole list, and --help before or after it does not help. Names must
    // match exactly, in case and spacing, and a value has to be a separate word, not joined with
    // "=".
    for (std::vector<std::string> words : std::vector<std::vector<std::string>>{
             {"foo"}, {"-"}, {"--"}, {"-O", "x"}, {"--output=x"}, {"-o"}, {"-t"}, {"--zarvo-defs"},
             {"---help"}, {"-HELP"}, {"--help", "-bogus"}, {"-bogus", "--help"}, {"-help "}})
        EXPECT_FALSE(read(words)) << words[0];
}

// The words must be readable and free of conflicts: a failed EXPECT does not return, and o is
// dereferenced right after.
RunOptions listFor(std::vector<std::string> words, const std::string& file = "a.vrx") {
    auto o = read(std::move(words));
    EXPECT_TRUE(o);
    EXPECT_FALSE(optionConflict(*o));
    return buildRunOptions(file, *o);
}
RunOption text(K k, std::string t) { return RunOption::withText(k, std::move(t)); }
RunOption flag(K k) { return RunOption::flag(k); }

TEST(RunOptionList, FollowsTheModeNotTheWordOrder) {
    const RunOption file = text(K::OPT_FILE, "a.vrx");
    EXPECT_EQ(listFor({}), RunOptions{file});
    EXPECT_EQ(listFor({"--obid", "X"}), RunOptions{file});
    // The list has its own order: -t is typed before --lib here, but the library comes out before
    // the time.
    EXPECT_EQ(listFor({"-o", "out.el", "-t", "500", "--subtyping", "--lib", "base.vrx"}),
              (RunOptions{file, text(K::OPT_OUTPUT, "out.el"), text(K::OPT_LIB, "base.vrx"),
                          RunOption::withTime(TimeLimit::fromInt(500)), flag(K::OPT_SUBTYPING)}));
    // Zarvo mode carries an obid entry even when none was given, with empty text; without a mode,
    // the case above drops even a given one.
    EXPECT_EQ(listFor({"-o", "out.txt", "--zarvo"}),
              (RunOptions{file, flag(K::OPT_ZARVO), text(K::OPT_OBID, ""),
                          text(K::OPT_OUTPUT, "out.txt")}));
    // In ascii mode the time and subtyping are read but left out of the list.
    EXPECT_EQ(listFor({"--ascii-split", "--print", "-t", "9", "--subtyping"}, "lib.txt"),
              (RunOptions{text(K::OPT_FILE, "lib.txt"), flag(K::OPT_ASCII), flag(K::OPT_SPLIT),
                          flag(K::OPT_PRINT)}));
    EXPECT_EQ(listFor({"--session", "--zarvo-defs", "d.txt"}),
              (RunOptions{file, flag(K::OPT_SESSION), text(K::OPT_OBID, ""),
                          text(K::OPT_ZARVO_DEFS, "d.txt")}));
    EXPECT_EQ(listFor({"--sanitizer", "--print"}), (RunOptions{file, flag(K::OPT_SANITIZER)}));
    EXPECT_EQ(listFor({"--zarvo-defs", "d.txt", "--ascii", "-lib", "l", "-o", "o"}),
              (RunOptions{file, flag(K::OPT_ASCII), text(K::OPT_OUTPUT, "o"), text(K::OPT_LIB, "l"),
                          flag(K::OPT_PRINT), text(K::OPT_ZARVO_DEFS, "d.txt")}));
}

TEST(OptionConflict, FirstPairOfTheTableWins) {
    struct Case {
        std::vector<std::string> words;
        std::string_view message;
    };
    // The first row holds all four modes and thus every pair, so it fixes which pair is tested
    // first; each later row drops the pairs above it. The order of the words has no effect.
    const Case cases[] = {
        {{"--zarvo", "--ascii", "--sanitizer", "--session"}, msg::conflictZarvoAscii},
        {{"--session", "--sanitizer", "--zarvo"}, msg::conflictZarvoSanity},
        {{"--session", "--zarvo"}, msg::conflictZarvoSession},
        {{"--session", "--sanitizer", "--ascii-split"}, msg::conflictAsciiSanity},
        {{"--session", "--ascii"}, msg::conflictAsciiSession},
        {{"--session", "--sanitizer"}, msg::conflictSanitySession},
    };
    for (const Case& c : cases) EXPECT_EQ(optionConflict(*read(c.words)), c.message);
    // split, print, subtyping, help and the values take part in no conflict.
    EXPECT_FALSE(optionConflict(*read({"--ascii-split", "--print", "--subtyping", "--help",
                                       "-o", "x", "-zarvo-defs", "d"})));
}

TEST(ReadCommandLine, HelpAndMessagesComeBeforeAnyRun) {
    auto isUsage = [](std::vector<std::string> a) {
        return std::holds_alternative<ShowUsage>(readCommandLine(a));
    };
    auto message = [](std::vector<std::string> a) {
        auto o = readCommandLine(a);
        auto* m = std::get_if<ShowMessage>(&o);
        return m ? m->text : std::string_view("(none)");
    };
    EXPECT_TRUE(isUsage({}));
    // A leading --help ends the reading at once: "anything" and the -o without a value would
    // otherwise be wrong arguments.
    EXPECT_TRUE(isUsage({"--help", "anything", "-o"}));
    EXPECT_TRUE(isUsage({"a.vrx", "--zarvo", "--ascii", "--help"}));
    EXPECT_EQ(message({"-o", "x"}), msg::wrongArguments);
    // After the file name, help outranks a conflict, as in the line with --zarvo and --ascii, but
    // not an unknown word.
    EXPECT_EQ(message({"a.vrx", "--help", "-x"}), msg::wrongArguments);
    auto run = readCommandLine({"-help"});
    ASSERT_TRUE(std::holds_alternative<RunMode>(run));
    // With a single dash in first place, -help is taken as the name of the input file.
    EXPECT_EQ(std::get<RunMode>(run).options, RunOptions{text(K::OPT_FILE, "-help")});
}

}  // namespace
}  // namespace qx
