#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "lexer/source_input.h"
#include "scan_helpers.h"

namespace qx {
namespace {

namespace fs = std::filesystem;

class SourceInput : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qx_source_input_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string write(const std::string& name, const std::string& bytes) {
        std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // The tokens of a file opened as a specification input.
    std::string scanFile(const std::string& path) {
        std::ostringstream out;
        auto sc = std::make_shared<ScannerState>(path, openSourceFile(path, out));
        EXPECT_EQ(out.str(), "");
        std::string r = test::renderScan(sc);
        EXPECT_TRUE(sc->closeInput());
        EXPECT_TRUE(sc->closeInput());
        return r;
    }

    fs::path dir_;
};

TEST_F(SourceInput, TextModeTranslation) {
    // CR LF reads as LF, a lone CR reaches the scanner, Ctrl-Z ends the input.
    EXPECT_EQ(scanFile(write("crlf.vrx", "ab\r\ncd\r\n")),
              scanFile(write("lf.vrx", "ab\ncd\n")));
    EXPECT_EQ(scanFile(write("cr.vrx", "a\rb")), "ID[a]@1.1-1.1 !BadCharacter@1.2-1.2");
    EXPECT_EQ(scanFile(write("z.vrx", "let x\x1a \x01 garbage")), "LET@1.1-1.3 ID[x]@1.5-1.5 EOF@1.6-1.6");
    EXPECT_EQ(scanFile(write("zc.vrx", "(* open\x1a *)")), "!UnclosedComment@1.1-1.2");
    EXPECT_EQ(scanFile(write("zs.vrx", "x \"open\x1a\"")), "ID[x]@1.1-1.1 !UnclosedString@1.3-1.3");
    EXPECT_EQ(scanFile(write("crcr.vrx", "\"\r\r\n\"")), "!UnclosedString@1.1-1.1");
    EXPECT_EQ(scanFile(write("empty.vrx", "")), "EOF@1.1-1.1");
}

TEST_F(SourceInput, LineEndAcrossPlatformReads) {
    // The CR is the last byte of one platform read and the LF the first of
    // the next.
    for (size_t pad : {65535u, 65534u, 131071u}) {
        std::string text(pad, ' ');
        text += "\r\nx";
        EXPECT_EQ(scanFile(write("big.vrx", text)), "ID[x]@2.1-2.1 EOF@2.2-2.2") << pad;
        // A CR whose successor, in the next read, is the Ctrl-Z that ends
        // the input reaches the scanner; a Ctrl-Z far into the file ends it
        // there.
        std::string col = std::to_string(pad + 1);
        EXPECT_EQ(scanFile(write("crz.vrx", std::string(pad, ' ') + "\r\x1a\n")),
                  "!BadCharacter@1." + col + "-1." + col)
            << pad;
        EXPECT_EQ(scanFile(write("z.vrx", std::string(pad, ' ') + "x\x1a\x01")),
                  "ID[x]@1." + col + "-1." + col + " EOF@1." + std::to_string(pad + 2) + "-1." +
                      std::to_string(pad + 2))
            << pad;
    }
}

TEST_F(SourceInput, InaccessibleInputs) {
    for (const std::string& name : {(dir_ / "missing.vrx").string(), dir_.string()}) {
        std::ostringstream out;
        try {
            openSourceFile(name, out);
            ADD_FAILURE() << "opened " << name;
        } catch (const Impossible& e) {
            EXPECT_EQ(e.message, "cannot access file: " + name);
        }
        EXPECT_EQ(out.str(), "cannot access file: " + name + "\n");
    }
}

TEST_F(SourceInput, ExampleSpecificationScans) {
    std::string r = scanFile(std::string(QX_SOURCE_DIR) + "/examples/ping.vrx");
    EXPECT_EQ(r.find('!'), std::string::npos) << r;
    EXPECT_EQ(r.substr(0, 33), "SPEC@1.1-1.13 ID[ping]@1.15-1.18 ");
}

}  // namespace
}  // namespace qx
