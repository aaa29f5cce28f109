// Opening a specification input for the scanner.
#pragma once
#include <memory>
#include <ostream>
#include <string>

#include "platform/files.h"

namespace qx {

// Writes "cannot access file: " NAME and a newline to out, flushes it, and
// raises Impossible carrying that text without the newline.
[[noreturn]] void reportInaccessibleInput(const std::string& name, std::ostream& out);

// Opens the named file read-only as text (CR LF read as LF, the first
// Ctrl-Z ends the input). A missing file, a directory, or any other refusal
// goes to reportInaccessibleInput. The name is used unchanged.
std::unique_ptr<CharInput> openSourceFile(const std::string& name, std::ostream& out);

}  // namespace qx
