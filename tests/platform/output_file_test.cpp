// Output files: written through an exclusively created NAME.tmp and a
// rename, never through an existing file or link, and never left partial.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "../slicer/slicer_helpers.h"
#include "platform/files.h"

namespace qx {
namespace {

namespace fs = std::filesystem;
using test::readFile;

class OutputFile : public ::testing::Test {
protected:
    test::ScratchDir dir;
    std::string name = dir.file("out.el");
    std::string tmp = name + ".tmp";
};

TEST_F(OutputFile, WritesAndReplaces) {
    writeOutputFile(name, "first");
    EXPECT_EQ(readFile(name), "first");
    writeOutputFile(name, "");
    EXPECT_EQ(readFile(name), "");
    EXPECT_FALSE(fs::exists(tmp));
    mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st;
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644 & ~mask);
}

TEST_F(OutputFile, StaleTemporaryFileIsReplacedNotFollowed) {
    dir.write("out.el.tmp", "stale text that is longer");
    writeOutputFile(name, "new");
    EXPECT_EQ(readFile(name), "new");
    // A link in the temporary file's place is removed, its target untouched.
    std::string victim = dir.write("victim", "keep");
    fs::create_symlink(victim, tmp);
    writeOutputFile(name, "newer");
    EXPECT_EQ(readFile(victim), "keep");
    EXPECT_EQ(readFile(name), "newer");
    EXPECT_FALSE(fs::is_symlink(tmp));
    fs::create_symlink(dir.file("nowhere"), tmp);  // dangling
    writeOutputFile(name, "newest");
    EXPECT_FALSE(fs::exists(dir.file("nowhere")));
    EXPECT_EQ(readFile(name), "newest");
}

TEST_F(OutputFile, FailuresLeaveTheOldFile) {
    writeOutputFile(name, "old");
    fs::create_directory(tmp);
    try {
        writeOutputFile(name, "new");
        ADD_FAILURE() << "no failure";
    } catch (const OutputFileFailure& f) {
        EXPECT_EQ(f.function, "openOut");
        EXPECT_EQ(f.message(),
                  "cannot open or close one of the output file (function:openOut,name:" + tmp + ")\n");
    }
    EXPECT_EQ(readFile(name), "old");
    fs::remove(tmp);

    std::string missing = dir.file("nodir/out.el");
    EXPECT_THROW(writeOutputFile(missing, "x"), OutputFileFailure);
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(OutputFile, FailedRenameRemovesTheTemporaryFile) {
    fs::create_directory(name);
    dir.write("out.el/inside", "x");
    EXPECT_THROW(writeOutputFile(name, "text"), OutputRenameFailure);
    EXPECT_FALSE(fs::exists(tmp));
    EXPECT_TRUE(fs::is_directory(name));
}

// A pipe in the output's place (as /dev/null or /dev/fd/N may be) is written
// into and stays a pipe; a rename would have put a plain file there.
TEST_F(OutputFile, APipeInTheOutputsPlaceIsWrittenInto) {
    ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
    // What a reader of the pipe gets of one write to the name given.
    auto writtenThrough = [&](const std::string& written, std::string_view text) {
        std::string got;
        std::thread reader([&] {
            std::ifstream in(name, std::ios::binary);
            got.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        });
        writeOutputFile(written, text);
        reader.join();
        return got;
    };
    EXPECT_EQ(writtenThrough(name, "through the pipe"), "through the pipe");
    struct stat st;
    ASSERT_EQ(::lstat(name.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_FALSE(fs::exists(tmp));
    // Reached through a link, as /dev/stdout is, it is written into too, and
    // the link stays.
    const std::string link = dir.file("link.el");
    fs::create_symlink(name, link);
    EXPECT_EQ(writtenThrough(link, "again"), "again");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_FALSE(fs::exists(link + ".tmp"));
}

// A write cut short by the file size limit: neither NAME nor NAME.tmp stays.
TEST_F(OutputFile, FailedWriteLeavesNothing) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim{16, 16};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        int code = 1;
        try {
            writeOutputFile(name, std::string(4096, 'x'));
        } catch (const OutputFileFailure& f) {
            code = f.function == "output" ? 0 : 2;
        } catch (...) {
            code = 3;
        }
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(fs::exists(name));
    EXPECT_FALSE(fs::exists(tmp));
}

}  // namespace
}  // namespace qx
