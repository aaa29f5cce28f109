/*
 * Gathers output in a string and hands it to write(2) at 64 KiB or on flush, carrying on after
 * short or interrupted writes. The stream view forwards characters, blocks and syncs to the same
 * OutStream, so it holds no pending text itself. Error-stream text bypasses the buffer and goes
 * straight to descriptor 2.
 */
#include "platform/console.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace qx {

void OutStream::write(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= kBufferLimit) flush();
}

void OutStream::flush() {
    size_t done = 0;
    while (done < buffer_.size()) {
        ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A return of 0 sets no errno, so EIO stands in for it.
            int err = n < 0 ? errno : EIO;
            // What could not be written is dropped, so that a later flush
            // does not repeat part of it.
            buffer_.clear();
            throw OutputError(std::string("cannot write standard output: ") + std::strerror(err));
        }
        done += static_cast<size_t>(n);
    }
    buffer_.clear();
}

void OutStream::flushQuietly() noexcept {
    try {
        flush();
    } catch (...) {
    }
}

OutStreamView::OutStreamView(OutStream& out) : std::ostream(nullptr), buf_(out) {
    // The base starts without a buffer because buf_ is constructed after it. Attaching buf_ also
    // clears the badbit that the null buffer set; with that bit still set, exceptions() would
    // throw at once.
    rdbuf(&buf_);
    exceptions(std::ios::badbit);
}

OutStreamView::Buf::int_type OutStreamView::Buf::overflow(int_type c) {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        char ch = traits_type::to_char_type(c);
        out_.write(std::string_view(&ch, 1));
    }
    // Returning eof would signal failure, so an eof argument comes back as another value.
    return traits_type::not_eof(c);
}

std::streamsize OutStreamView::Buf::xsputn(const char* s, std::streamsize n) {
    out_.write(std::string_view(s, static_cast<size_t>(n)));
    return n;
}

int OutStreamView::Buf::sync() {
    out_.flush();
    return 0;
}

void ignoreBrokenPipeSignal() { std::signal(SIGPIPE, SIG_IGN); }

namespace {
void writeAll(int fd, std::string_view text) noexcept {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}
}  // namespace

void writeOnErrorStream(std::string_view text) noexcept { writeAll(2, text); }

void reportOnErrorStream(std::string_view text) noexcept {
    writeAll(2, "quillex: ");
    writeAll(2, text);
    writeAll(2, "\n");
}

}  // namespace qx
