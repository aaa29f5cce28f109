#include "driver/program.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <new>
#include <sstream>

#include "base/failures.h"
#include "base/messages.h"
#include "platform/console.h"

extern char** environ;

namespace qx {
namespace {

TEST(UsageText, HasItsExactShape) {
    const std::string_view u = msg::usageText;
    EXPECT_EQ(u.size(), 1537u);
    EXPECT_EQ(std::count(u.begin(), u.end(), '\n'), 49);
    EXPECT_EQ(u.back(), '\n');
    EXPECT_EQ(u.find("\n\n\n"), std::string_view::npos);
    std::vector<std::string> lines;
    std::istringstream in{std::string(u)};
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 49u);
    EXPECT_EQ(lines[0], "To run Quillex, type: quillex filename options");
    EXPECT_EQ(lines[2], "options:");
    EXPECT_EQ(lines[11], "           terms extracted from the input file.");
    EXPECT_EQ(lines[48], "          Displays this help text.");
}

TEST(VersionBanner, IsOneLineAndAnEmptyLine) {
    const std::string_view b = versionBanner();
    EXPECT_EQ(b.substr(0, 27), "Quillex version 0.1 (built ");
    EXPECT_EQ(b.substr(b.size() - 3), ")\n\n");
    EXPECT_EQ(std::count(b.begin(), b.end(), '\n'), 2);
    std::ifstream banner(QX_BINARY_DIR "/banner.txt");
    std::string line;
    std::getline(banner, line);
    EXPECT_EQ(std::string(b), line + "\n\n");
}

std::string textOf(const std::function<void()>& raise) {
    try {
        raise();
    } catch (...) {
        return topLevelFailureText(std::current_exception());
    }
    return "(nothing raised)";
}

TEST(TopLevelHandler, FourTexts) {
    EXPECT_EQ(textOf([] { msg::evalList.raise(); }), "EvalList");
    EXPECT_EQ(textOf([] { msg::wrongTermFormat.raise(); }), "an internal error occurred (wrong term format)");
    EXPECT_EQ(textOf([] { msg::impossible.raise(); }), "an internal error occurred ()");
    EXPECT_EQ(textOf([] { msg::unimplemented.raise(); }), "some feature has not been implemented ()");
    EXPECT_EQ(textOf([] { throw Unimplemented("check pipeline"); }),
              "some feature has not been implemented (check pipeline)");
    EXPECT_EQ(textOf([] { throw Impossible("line\nbreak"); }), "an internal error occurred (line\nbreak)");
    EXPECT_EQ(textOf([] { throw Overflow(); }), "an unknown error occurred");
    EXPECT_EQ(textOf([] { throw std::bad_alloc(); }), "an unknown error occurred");
    EXPECT_EQ(textOf([] { throw OutputError("x"); }), "an unknown error occurred");
    EXPECT_EQ(textOf([] { throw 42; }), "an unknown error occurred");
}

TEST(MessageCatalogue, TwinTextsStayApart) {
    EXPECT_NE(msg::markerEnvAtInatialGeneration.text, msg::markerEnvAtInitialGeneration.text);
    EXPECT_NE(msg::unknowFixity.text, msg::unknownFixity.text);
    EXPECT_EQ(std::string(msg::typeVariablesNotConverted.text) + " ",
              msg::typeVariablesNotConvertedBlank.text);
    // The same text raised as a library failure and as an internal error.
    EXPECT_EQ(msg::wrongFormat.text, msg::wrongFormatInternal.text);
    EXPECT_EQ(textOf([] { msg::wrongFormat.raise(); }), "wrong format");
    EXPECT_EQ(textOf([] { msg::wrongFormatInternal.raise(); }), "an internal error occurred (wrong format)");
}

// Runs the built program with standard output set up by `setOut` and
// returns its exit status (-signal when a signal ended it) and its
// standard error.
struct Outcome {
    int status;
    std::string errors;
};
Outcome runQuillex(const std::vector<std::string>& args,
                   const std::function<void(posix_spawn_file_actions_t*)>& setOut) {
    char errPath[] = "/tmp/qx-stderr.XXXXXX";
    int errFd = mkstemp(errPath);
    EXPECT_GE(errFd, 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    setOut(&fa);
    posix_spawn_file_actions_adddup2(&fa, errFd, 2);
    std::vector<std::string> argv{QX_QUILLEX};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    pid_t pid;
    int rc = posix_spawn(&pid, QX_QUILLEX, &fa, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    EXPECT_EQ(rc, 0);
    int ws = 0;
    waitpid(pid, &ws, 0);
    close(errFd);
    std::ifstream err(errPath);
    std::string errors((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    unlink(errPath);
    return {WIFEXITED(ws) ? WEXITSTATUS(ws) : -WTERMSIG(ws), errors};
}

TEST(StandardOutputFailure, EndsWithStatusOneAndAReport) {
    const std::vector<std::vector<std::string>> commandLines = {{}, {"a.vrx"}, {"a.vrx", "foo"}};
    for (const auto& args : commandLines) {
        Outcome full = runQuillex(args, [](posix_spawn_file_actions_t* fa) {
            posix_spawn_file_actions_addopen(fa, 1, "/dev/full", O_WRONLY, 0);
        });
        EXPECT_EQ(full.status, 1);
        EXPECT_NE(full.errors.find("standard output"), std::string::npos) << full.errors;

        Outcome closed = runQuillex(args, [](posix_spawn_file_actions_t* fa) {
            posix_spawn_file_actions_addclose(fa, 1);
        });
        EXPECT_EQ(closed.status, 1);
        EXPECT_FALSE(closed.errors.empty());

        // A pipe whose reader is gone: a broken pipe, but no signal.
        int p[2];
        ASSERT_EQ(pipe(p), 0);
        close(p[0]);
        Outcome broken = runQuillex(args, [&](posix_spawn_file_actions_t* fa) {
            posix_spawn_file_actions_adddup2(fa, p[1], 1);
        });
        close(p[1]);
        EXPECT_EQ(broken.status, 1);
        EXPECT_FALSE(broken.errors.empty());
    }
}

TEST(StandardOutputFailure, NoneOnAWritableFile) {
    Outcome ok = runQuillex({"a.vrx"}, [](posix_spawn_file_actions_t* fa) {
        posix_spawn_file_actions_addopen(fa, 1, "/dev/null", O_WRONLY, 0);
    });
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.errors, "");
}

}  // namespace
}  // namespace qx

TEST(OutStreamView, SharesTheBufferAndRaisesTheOutputError) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    {
        qx::OutStream out(fds[1]);
        qx::OutStreamView view(out);
        out.write("a");
        view << "b" << 12;
        out.write("c");
        view.flush();
        char buf[16] = {};
        ASSERT_EQ(read(fds[0], buf, sizeof buf), 5);
        EXPECT_STREQ(buf, "ab12c");
    }
    close(fds[0]);
    qx::ignoreBrokenPipeSignal();
    qx::OutStream dead(fds[1]);
    qx::OutStreamView view(dead);
    view << "x";
    EXPECT_THROW(view.flush(), qx::OutputError);
    close(fds[1]);
}
