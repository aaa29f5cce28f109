// Temporary files that exist only while one piece of work needs them.
#pragma once
#include <string>
#include <string_view>

namespace qx {

// A new file, created exclusively in $TMPDIR (else /tmp) under a name of
// letters and digits, and removed again when the object goes away, on every
// path. Failures of the platform raise std::runtime_error.
class TempFile {
public:
    // Creates the file and writes text into it through the descriptor the
    // creation returned.
    explicit TempFile(std::string_view text);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& name() const { return name_; }
    // Removes the file now; later calls do nothing.
    void remove() noexcept;

private:
    std::string name_;
    bool present_ = false;
};

// Lines of a descriptor, read as they come (never ahead of the current line
// more than one buffer).
class LineReader {
public:
    explicit LineReader(int fd) : fd_(fd) {}
    // The next line with its line feed (a CR right before it is dropped);
    // the last line may lack one. False at the end of the input. A failed
    // read raises std::runtime_error.
    bool next(std::string& line);

private:
    int fd_;
    std::string buf_;
    size_t pos_ = 0;
    bool end_ = false;
};

}  // namespace qx
