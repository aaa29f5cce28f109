#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qx {

std::string textModeTranslate(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '\x1a') break;
        if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        out += c;
    }
    return out;
}

std::optional<std::string> readTextFile(const std::string& name) {
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string raw;
    if (S_ISREG(st.st_mode) && st.st_size > 0) raw.reserve(size_t(st.st_size));
    char buf[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        raw.append(buf, size_t(n));
    }
    if (::close(fd) != 0) return std::nullopt;
    return textModeTranslate(raw);
}

namespace {
constexpr size_t kRawChunk = 1 << 16;
}

std::unique_ptr<TextFileInput> TextFileInput::open(const std::string& name) {
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<TextFileInput>(new TextFileInput(fd));
}

TextFileInput::TextFileInput(int fd) : fd_(fd), raw_(new char[kRawChunk + 1]) {}

TextFileInput::~TextFileInput() { close(); }

bool TextFileInput::close() {
    if (fd_ < 0) return true;
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
}

// Refills the raw buffer, keeping an unconsumed byte (a CR waiting for its
// successor) at the front. The first Ctrl-Z ends the raw file: nothing from
// it on is kept, and nothing more is read. False when no byte came.
bool TextFileInput::fillRaw() {
    if (rawEnd_ || fd_ < 0) return false;
    size_t keep = rawLen_ - rawPos_;
    if (keep > 0) std::memmove(raw_.get(), raw_.get() + rawPos_, keep);
    rawPos_ = 0;
    rawLen_ = keep;
    for (;;) {
        ssize_t n = ::read(fd_, raw_.get() + keep, kRawChunk - keep);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw InputReadFailure();
        }
        if (n == 0) {
            rawEnd_ = true;
            return false;
        }
        rawLen_ = keep + size_t(n);
        if (const void* z = std::memchr(raw_.get() + keep, '\x1a', size_t(n))) {
            rawLen_ = size_t(static_cast<const char*>(z) - raw_.get());
            rawEnd_ = true;
        }
        return rawLen_ > keep;
    }
}

size_t TextFileInput::read(char* out, size_t n) {
    size_t produced = 0;
    while (produced < n && !ended_) {
        if (rawPos_ == rawLen_ && !fillRaw()) {
            ended_ = true;
            break;
        }
        if (raw_[rawPos_] == '\r') {
            // A CR needs its successor to decide; fetch it if it is not here.
            if (rawPos_ + 1 == rawLen_) fillRaw();
            if (rawPos_ + 1 < rawLen_ && raw_[rawPos_ + 1] == '\n') {
                ++rawPos_;  // the LF alone is delivered
                continue;
            }
            out[produced++] = '\r';
            ++rawPos_;
            continue;
        }
        // Copy the bytes up to the next CR at once.
        size_t avail = rawLen_ - rawPos_;
        size_t room = n - produced;
        size_t take = avail < room ? avail : room;
        const char* src = raw_.get() + rawPos_;
        const void* cr = std::memchr(src, '\r', take);
        size_t k = cr ? size_t(static_cast<const char*>(cr) - src) : take;
        std::memcpy(out + produced, src, k);
        produced += k;
        rawPos_ += k;
    }
    return produced;
}

bool refillBuffer(CharInput& in, std::string& buf, size_t& pos, size_t n) {
    buf.erase(0, pos);
    pos = 0;
    size_t old = buf.size();
    buf.resize(old + n);
    size_t got = in.read(buf.data() + old, n);
    buf.resize(old + got);
    return got != 0;
}

size_t StringInput::read(char* out, size_t n) {
    size_t k = text_.size() - pos_;
    if (k > n) k = n;
    std::memcpy(out, text_.data() + pos_, k);
    pos_ += k;
    return k;
}

}  // namespace qx

namespace qx {

OutputFileFailure::OutputFileFailure(std::string f, std::string n)
    : std::runtime_error("cannot write output file " + n), function(std::move(f)),
      name(std::move(n)) {}

std::string OutputFileFailure::message() const {
    return "cannot open or close one of the output file (function:" + function + ",name:" + name +
           ")\n";
}

namespace {

int createExclusive(const std::string& tmp) {
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd;
        do fd = ::open(tmp.c_str(), flags, 0644);
        while (fd < 0 && errno == EINTR);
        if (fd >= 0) return fd;
        // A temporary file left by an interrupted run: remove the entry
        // itself (never what a link points to) and try once more.
        if (errno != EEXIST || attempt > 0 || ::unlink(tmp.c_str()) != 0) break;
    }
    throw OutputFileFailure("openOut", tmp);
}

bool writeAll(int fd, std::string_view text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// A device, pipe or socket in the output's place (such as /dev/null, or a
// pipe given as /dev/fd/N) is written into as it stands: renamed onto, it
// would be replaced by a plain file. True where that was done; false where
// the name holds (by the time it is opened) a plain file or a directory, or
// nothing, which the temporary file and the rename are for.
bool writeIntoSpecialFile(const std::string& name, std::string_view text) {
    struct stat st;
    if (::stat(name.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return false;
    int fd;
    do fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) throw OutputFileFailure("openOut", name);
    // (What was opened is what counts: the name may have changed since.)
    if (::fstat(fd, &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    if (!writeAll(fd, text)) {
        ::close(fd);
        throw OutputFileFailure("output", name);
    }
    if (::close(fd) != 0) throw OutputFileFailure("closeOut", name);
    return true;
}

}  // namespace

void writeOutputFile(const std::string& name, std::string_view text) {
    if (writeIntoSpecialFile(name, text)) return;
    const std::string tmp = name + ".tmp";
    int fd = createExclusive(tmp);
    if (!writeAll(fd, text)) {
        ::close(fd);
        ::unlink(tmp.c_str());
        throw OutputFileFailure("output", tmp);
    }
    if (::close(fd) != 0) {
        ::unlink(tmp.c_str());
        throw OutputFileFailure("closeOut", tmp);
    }
    if (::rename(tmp.c_str(), name.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        throw OutputRenameFailure("cannot rename " + tmp + " onto " + name + ": " +
                                  std::strerror(err));
    }
}

}  // namespace qx
