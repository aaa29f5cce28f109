// Temporary files of the session and its line reader over a descriptor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "../slicer/slicer_helpers.h"
#include "platform/temp_file.h"

namespace qx {
namespace {

namespace fs = std::filesystem;

// Sets TMPDIR for one test and puts the old value back.
class TmpDirSetting {
public:
    explicit TmpDirSetting(const char* value) {
        // Copied into a string at once, because the pointer from getenv may not survive the setenv
        // below; old_ stays empty when TMPDIR was unset, which the destructor tells apart from an
        // empty value.
        if (const char* old = std::getenv("TMPDIR")) old_ = old;
        if (value)
            ::setenv("TMPDIR", value, 1);
        else
            ::unsetenv("TMPDIR");
    }
    ~TmpDirSetting() {
        if (old_)
            ::setenv("TMPDIR", old_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

private:
    std::optional<std::string> old_;
};

TEST(TempFile, MadeInTmpdirWithAPlainNameAndRemovedOnEveryPath) {
    test::ScratchDir dir;
    // Declared after dir, so it is destroyed first: TMPDIR has its old value back before dir goes.
    TmpDirSetting env(dir.path().c_str());
    std::string name;
    {
        TempFile f("let it = 1;;\n\n");
        name = f.name();
        EXPECT_EQ(fs::path(name).parent_path(), dir.path());
        const std::string last = fs::path(name).filename().string();
        EXPECT_EQ(last.size(), 8u);
        for (char c : last) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << last;
        EXPECT_EQ(test::readFile(name), "let it = 1;;\n\n");
        TempFile g("");
        EXPECT_NE(g.name(), name);
        g.remove();
        EXPECT_FALSE(fs::exists(g.name()));
        g.remove();  // a second removal does nothing
    }
    EXPECT_FALSE(fs::exists(name));
    try {
        TempFile f("x");
        // Copied out before the throw: unwinding destroys f before the handler runs, so the name
        // is all that is left to check with.
        name = f.name();
        throw std::runtime_error("later failure");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(fs::exists(name));
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(TempFile, MissingDirectoryIsAPlatformFailure) {
    TmpDirSetting env("/nonexistent-qx-dir");
    EXPECT_THROW(TempFile(""), std::runtime_error);
}

TEST(LineReader, LinesKeepTheirLineFeedDropACarriageReturnAndTheLastMayLackOne) {
    struct Case {
        std::string input;
        std::vector<std::string> lines;
    };
    // Only the carriage return right before a line feed goes: a\r\rb\r\n\r gives a\r\rb\n, then a
    // lone \r as a last line without a line feed.
    const std::vector<Case> cases = {
        {"", {}},
        {"\n", {"\n"}},
        {"quit\r\n", {"quit\n"}},
        {"a\r\rb\r\n\r", {"a\r\rb\n", "\r"}},
        {"one\ntwo", {"one\n", "two"}},
        {std::string(200000, 'x') + "\ny\n", {std::string(200000, 'x') + "\n", "y\n"}},
    };
    for (const Case& c : cases) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        // Small inputs fit the pipe; write the long one from a child.
        const pid_t child = ::fork();
        // The long input is 200,003 bytes, more than a pipe holds by default on Linux, so a single
        // process would block in write before it ever read.
        if (child == 0) {
            ::close(fds[0]);
            size_t done = 0;
            while (done < c.input.size()) {
                const ssize_t n = ::write(fds[1], c.input.data() + done, c.input.size() - done);
                // _exit skips the exit handlers and unflushed stream buffers the child inherited
                // from the test process.
                if (n <= 0) ::_exit(1);
                done += size_t(n);
            }
            ::_exit(0);
        }
        ::close(fds[1]);
        // The parent's write end had to be closed first: end of file comes only once no copy is
        // open, and the last read would otherwise wait forever.
        LineReader r(fds[0]);
        std::vector<std::string> got;
        std::string line;
        while (r.next(line)) got.push_back(line);
        EXPECT_FALSE(r.next(line));
        ::close(fds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_EQ(got, c.lines) << c.input.substr(0, 20);
    }
}

}  // namespace
}  // namespace qx
