// Standard output as the program sees it: one buffer, written out on flush,
// with every write or flush failure turned into an OutputError. The broken
// pipe signal is ignored so that a closed reader shows up here as EPIPE.
#pragma once
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>

namespace qx {

// Raised when the stream cannot be written. Not one of the program's own
// failures: at top level it counts as "any other failure".
struct OutputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class OutStream {
public:
    explicit OutStream(int fd) : fd_(fd) {}
    OutStream(const OutStream&) = delete;
    OutStream& operator=(const OutStream&) = delete;

    // Buffers the text; a full buffer is written out at once.
    void write(std::string_view text);
    // Writes out everything buffered; throws OutputError on failure.
    void flush();
    // The end-of-run flush: a failure is dropped.
    void flushQuietly() noexcept;

private:
    static constexpr size_t kBufferLimit = size_t(1) << 16;
    int fd_;
    std::string buffer_;
};

// A std::ostream view of an OutStream, for stages that write through
// standard streams: both share one buffer, so their output keeps its order.
// A write or flush failure is raised again as the OutputError itself.
class OutStreamView : public std::ostream {
public:
    explicit OutStreamView(OutStream& out);

private:
    class Buf : public std::streambuf {
    public:
        explicit Buf(OutStream& out) : out_(out) {}

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* s, std::streamsize n) override;
        int sync() override;

    private:
        OutStream& out_;
    };
    Buf buf_;
};

// Makes a write to a closed pipe fail with EPIPE instead of ending the process.
void ignoreBrokenPipeSignal();

// Writes one line to the standard error stream, ignoring any failure.
void reportOnErrorStream(std::string_view text) noexcept;

// Writes the text, unchanged, to the standard error stream, ignoring any
// failure: for a message standard output could not take.
void writeOnErrorStream(std::string_view text) noexcept;

}  // namespace qx
