// File-system layer: reading input text the way the original console
// program's C runtime did in text mode, and writing output files safely.
#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/failures.h"

namespace qx {

// Reads a whole regular file as bytes with the text-mode translation:
// CR LF becomes LF and the first Ctrl-Z (0x1A) ends the input.
// Returns nothing when the file cannot be opened or read, or is a directory.
std::optional<std::string> readTextFile(const std::string& name);

// The text-mode translation alone.
std::string textModeTranslate(std::string_view raw);

// A failed read while an input is being consumed (not an access failure).
struct InputReadFailure : Failure {
    const char* what() const noexcept override { return "input read failure"; }
};

// A sequential source of characters. read answers zero characters exactly
// at the end of the input.
class CharInput {
public:
    virtual ~CharInput() = default;
    // Up to n characters into out; 0 means the input is exhausted.
    // Raises InputReadFailure when the platform read fails.
    virtual size_t read(char* out, size_t n) = 0;
    // Releases the underlying resource; false when that fails. A second
    // call does nothing and succeeds.
    virtual bool close() { return true; }
};

// A file read through the text-mode translation, streamed: the translation
// is carried across the platform reads, so a CR at the end of one read and
// an LF at the start of the next still make one LF.
class TextFileInput final : public CharInput {
public:
    // Opens name read-only; null when it cannot be opened, its status cannot
    // be queried, or it is a directory.
    static std::unique_ptr<TextFileInput> open(const std::string& name);
    ~TextFileInput() override;
    size_t read(char* out, size_t n) override;
    bool close() override;

private:
    explicit TextFileInput(int fd);
    bool fillRaw();  // false at the end of the raw file

    int fd_;
    bool rawEnd_ = false;   // the raw file is exhausted
    bool ended_ = false;    // the translated input is over (end or Ctrl-Z)
    std::unique_ptr<char[]> raw_;
    size_t rawPos_ = 0, rawLen_ = 0;
};

// The buffer refill of the scanners: drops buf[0, pos) (pos becomes 0),
// keeps the rest and appends one read of up to n characters. False when
// the read gave nothing, at the end of the input.
bool refillBuffer(CharInput& in, std::string& buf, size_t& pos, size_t n);

// Characters held in memory, delivered unchanged.
class StringInput final : public CharInput {
public:
    explicit StringInput(std::string text) : text_(std::move(text)) {}
    size_t read(char* out, size_t n) override;

private:
    std::string text_;
    size_t pos_ = 0;
};

// ---- Output files ----
// Every file the program writes goes through writeOutputFile: the text is
// written to NAME.tmp, created exclusively (never through an existing file or
// link), closed and renamed onto NAME, so that NAME is either its old self or
// the complete new text. On every failure NAME.tmp is removed again. Where
// NAME is a device, pipe or socket (/dev/null, a pipe as /dev/fd/N), the text
// is written into it instead, which a rename would replace by a plain file.

// NAME.tmp could not be created, written or closed. function is the failed
// step ("openOut", "output" or "closeOut") and name the temporary file's name
// (or NAME, where that is a device, pipe or socket written into).
struct OutputFileFailure : std::runtime_error {
    std::string function;
    std::string name;
    OutputFileFailure(std::string f, std::string n);
    // The program's text for it: "cannot open or close one of the output
    // file (function:" F ",name:" N ")" and a line feed.
    std::string message() const;
};

// The complete NAME.tmp could not be renamed onto NAME.
struct OutputRenameFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Writes text as the file name. A stale name.tmp left by an earlier run is
// removed first (a link is removed, not followed); when the temporary file
// still cannot be created exclusively, that is an "openOut" failure.
void writeOutputFile(const std::string& name, std::string_view text);

}  // namespace qx
