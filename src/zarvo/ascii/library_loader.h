// Loading a Zarvo library: one ASCII term file, or the pieces that the
// external command splitAscii cuts it into.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "zarvo/terms/term.h"

namespace qx::zarvo {

// The entries of dir, each as dir "/" NAME, in the order the system lists
// them ("." and ".." left out, nothing sorted, filtered or examined).
// SystemError when dir cannot be opened, read or closed.
std::vector<std::string> listDirFiles(const std::string& dir);

// The top-level terms of the library file F. With split, splitAscii first
// cuts F into pieces in the directory F "-split" (D), whose earlier files
// are removed beforehand, and every entry of D is read, in listing order.
// With progress the load is framed by "[start parsing]\n" and
// "[end parsing: " SECONDS "s]\n", the split by "[start splitting file " F
// "]\n" and "[end splitting file " F "]\n", and each file is framed as
// parseAsciiFiles does. Every line is flushed.
//
// A failure of the system (the directory, the command or its end) prints
// "cannot run command: " TEXT "\n"; a term file that cannot be read, or
// out failing, prints "cannot access file: " F "\n" (on the standard error
// stream when out itself failed). Either then raises Impossible with that
// message. The reader's own failures pass unchanged.
std::vector<zarvo_term> loadAsciiLibrary(bool split, std::ostream& out, bool progress, const std::string& file);

}  // namespace qx::zarvo
