#include "platform/directories.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qx {

SystemError SystemError::fromCode(int code) {
    const char* text = std::strerror(code);
    return SystemError(text != nullptr ? text : "Unknown error");
}

namespace {

// Reads every entry of an open directory stream and closes it, on every
// path. Each name but "." and ".." goes to visit.
template <class Visit>
void walkEntries(DIR* d, Visit visit) {
    int failure = 0;
    for (;;) {
        errno = 0;
        const dirent* e = ::readdir(d);
        if (e == nullptr) {
            failure = errno;
            break;
        }
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        try {
            visit(::dirfd(d), e->d_name);
        } catch (...) {
            ::closedir(d);
            throw;
        }
    }
    if (::closedir(d) != 0 && failure == 0) failure = errno;
    if (failure != 0) throw SystemError::fromCode(failure);
}

}  // namespace

std::vector<std::string> readDirectoryNames(const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) throw SystemError::fromCode(errno);
    std::vector<std::string> names;
    walkEntries(d, [&](int, const char* name) { names.emplace_back(name); });
    return names;
}

void removeFilesInDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return;
        throw SystemError::fromCode(errno);
    }
    DIR* d = ::fdopendir(fd);
    if (d == nullptr) {
        int err = errno;
        ::close(fd);
        throw SystemError::fromCode(err);
    }
    // Entries are removed relative to the directory already opened, so a
    // path component swapped meanwhile cannot redirect the removal.
    walkEntries(d, [](int at, const char* name) {
        struct stat st;
        if (::fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) return;
            throw SystemError::fromCode(errno);
        }
        if (S_ISDIR(st.st_mode)) return;
        if (::unlinkat(at, name, 0) != 0 && errno != ENOENT) throw SystemError::fromCode(errno);
    });
}

}  // namespace qx
