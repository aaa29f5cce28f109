// The library loader's directory handling and its failure messages.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/console.h"
#include "platform/directories.h"
#include "zarvo/ascii/library_loader.h"

using namespace qx;
using namespace qx::zarvo;
namespace fs = std::filesystem;

namespace {

class Scratch {
public:
    Scratch() {
        std::string t = (fs::temp_directory_path() / "qx_loader_XXXXXX").string();
        root_ = ::mkdtemp(t.data()) != nullptr ? t : "";
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    std::string path(const std::string& rel) const { return (root_ / rel).string(); }
    std::string write(const std::string& rel, const std::string& text) const {
        fs::create_directories((root_ / rel).parent_path());
        std::ofstream(root_ / rel, std::ios::binary) << text;
        return path(rel);
    }

private:
    fs::path root_;
};

std::string systemErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const SystemError& e) {
        return e.message;
    }
    return "(none)";
}

TEST(LibraryLoader, ListsEveryEntryUnsorted) {
    Scratch s;
    s.write("d/b.trm", "x");
    s.write("d/a.trm", "x");
    s.write("d/sub/inner.trm", "x");
    const std::string d = s.path("d");
    std::vector<std::string> got = listDirFiles(d);
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()),
              (std::set<std::string>{d + "/a.trm", d + "/b.trm", d + "/sub"}));
    EXPECT_EQ(got.size(), 3u);
    EXPECT_EQ(systemErrorOf([&] { listDirFiles(s.path("none")); }), "No such file or directory");
    EXPECT_EQ(systemErrorOf([&] { listDirFiles(s.path("d/a.trm")); }), "Not a directory");
}

TEST(LibraryLoader, RemovesOnlyFilesDirectlyInTheDirectory) {
    Scratch s;
    const std::string outside = s.write("outside.txt", "keep");
    s.write("d/old.trm", "x");
    s.write("d/sub/inner.trm", "x");
    fs::create_symlink(outside, s.path("d/link.trm"));
    fs::create_symlink(s.path("sub-target"), s.path("d/dangling.trm"));
    removeFilesInDirectory(s.path("d"));
    EXPECT_EQ(readDirectoryNames(s.path("d")), std::vector<std::string>{"sub"});
    EXPECT_TRUE(fs::exists(s.path("d/sub/inner.trm")));
    EXPECT_TRUE(fs::exists(outside));

    // Missing: nothing to do. A link: not followed, its target untouched.
    EXPECT_NO_THROW(removeFilesInDirectory(s.path("none")));
    s.write("target/piece.trm", "x");
    fs::create_directory_symlink(s.path("target"), s.path("d2"));
    EXPECT_NE(systemErrorOf([&] { removeFilesInDirectory(s.path("d2")); }), "(none)");
    EXPECT_TRUE(fs::exists(s.path("target/piece.trm")));
}

// A standard output that refuses every write, as OutStream does.
class RefusingBuf : public std::streambuf {
protected:
    int_type overflow(int_type) override { throw OutputError("refused"); }
    std::streamsize xsputn(const char*, std::streamsize) override { throw OutputError("refused"); }
};

TEST(LibraryLoader, FailedStandardOutputIsReportedOnTheErrorStream) {
    Scratch s;
    const std::string lib = s.write("lib.trm", "{lib:t}()\n");
    RefusingBuf buf;
    std::ostream out(&buf);
    out.exceptions(std::ios::badbit);
    ::testing::internal::CaptureStderr();
    std::string failure;
    try {
        loadAsciiLibrary(false, out, true, lib);
    } catch (const Impossible& e) {
        failure = e.message;
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "cannot access file: " + lib + "\n");
    EXPECT_EQ(failure, "cannot access file: " + lib);

    // Without progress lines nothing is written: the load succeeds.
    std::ostream quiet(&buf);
    quiet.exceptions(std::ios::badbit);
    EXPECT_EQ(loadAsciiLibrary(false, quiet, false, lib).size(), 1u);
}

TEST(LibraryLoader, FailuresNameTheLibraryFile) {
    Scratch s;
    const std::string lib = s.write("lib.trm", "{lib:t}()\n");
    std::ostringstream out;
    EXPECT_EQ(loadAsciiLibrary(false, out, false, lib).size(), 1u);
    EXPECT_EQ(out.str(), "");
    const std::string missing = s.path("missing.trm");
    try {
        loadAsciiLibrary(false, out, true, missing);
        ADD_FAILURE();
    } catch (const Impossible& e) {
        EXPECT_EQ(e.message, "cannot access file: " + missing);
    }
    EXPECT_EQ(out.str(), "[start parsing]\ncannot access file: " + missing + "\n");
    // The reader's own failures pass unchanged and unreported.
    const std::string bad = s.write("bad.trm", "{lib:t}(\n");
    std::ostringstream o2;
    EXPECT_THROW(loadAsciiLibrary(false, o2, false, bad), Fail);
    EXPECT_EQ(o2.str().find("cannot"), std::string::npos);
}

}  // namespace
