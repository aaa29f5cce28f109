// Directory access for the loader of split libraries.
#pragma once
#include <string>
#include <vector>

#include "platform/system_error.h"

namespace qx {

// The names of the entries of dir, without "." and "..", in the order the
// system delivers them. SystemError when dir cannot be opened, read or
// closed.
std::vector<std::string> readDirectoryNames(const std::string& dir);

// Removes every entry directly in dir that is not a directory: files and
// links are unlinked themselves (a link's target is never touched), and
// subdirectories are left alone, their contents unread. A missing dir is
// not an error; dir itself being a link is (it is not followed).
// SystemError on any other failure.
void removeFilesInDirectory(const std::string& dir);

}  // namespace qx
