/*
 * Keeps a named temporary file for the lifetime of an object, and splits a descriptor's input into
 * lines. The file is written and closed within the constructor, so users reach it by name only.
 * The line reader refills its buffer only when no complete line is left in it.
 */
#include "platform/temp_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

namespace qx {

namespace {

std::string temporaryDirectory() {
    const char* dir = std::getenv("TMPDIR");
    if (dir == nullptr || *dir == '\0') return "/tmp";
    return dir;
}

[[noreturn]] void platformFailure(const char* what) {
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

}  // namespace

TempFile::TempFile(std::string_view text) {
    std::string path = temporaryDirectory();
    if (!path.ends_with('/')) path += '/';
    // mkstemp fills the X's with letters and digits only, so the file's
    // default specification name is a plain identifier.
    path += "qx";
    path += "XXXXXX";
    // mkstemp replaces the X's in path itself, so the name is copied only afterwards.
    const int fd = ::mkstemp(path.data());
    if (fd < 0) platformFailure("cannot create a temporary file");
    name_ = path;
    present_ = true;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            // The destructor does not run for an object whose constructor throws, so the file has
            // to be removed here.
            remove();
            platformFailure("cannot write a temporary file");
        }
        done += size_t(n);
    }
    if (::close(fd) != 0) {
        remove();
        platformFailure("cannot close a temporary file");
    }
}

TempFile::~TempFile() { remove(); }

void TempFile::remove() noexcept {
    if (!present_) return;
    present_ = false;
    ::unlink(name_.c_str());
}

bool LineReader::next(std::string& line) {
    line.clear();
    for (;;) {
        const size_t nl = buf_.find('\n', pos_);
        if (nl != std::string::npos) {
            line.assign(buf_, pos_, nl - pos_);
            // "ab\r\n" becomes "ab\n"; only one CR is dropped, and an unterminated last line keeps
            // its own.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            line += '\n';
            pos_ = nl + 1;
            return true;
        }
        if (end_) {
            if (pos_ == buf_.size()) return false;
            line.assign(buf_, pos_, std::string::npos);
            pos_ = buf_.size();
            return true;
        }
        // Consumed lines are dropped before reading more, so the buffer holds just the unfinished
        // line plus the new chunk.
        buf_.erase(0, pos_);
        pos_ = 0;
        char chunk[65536];
        const ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            platformFailure("cannot read the standard input");
        }
        // The loop runs once more after this, to hand out any text left without a line feed.
        if (n == 0) end_ = true;
        buf_.append(chunk, size_t(n > 0 ? n : 0));
    }
}

}  // namespace qx
