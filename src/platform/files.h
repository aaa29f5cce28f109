// File-system layer: reading input text the way the original console
// program's C runtime did in text mode, and writing output files safely.
#pragma once
#include <optional>
#include <string>

namespace qx {

// Reads a whole regular file as bytes with the text-mode translation:
// CR LF becomes LF and the first Ctrl-Z (0x1A) ends the input.
// Returns nothing when the file cannot be opened or read, or is a directory.
std::optional<std::string> readTextFile(const std::string& name);

// The text-mode translation alone.
std::string textModeTranslate(std::string_view raw);

}  // namespace qx
