// Numbering and naming of the Emacs Lisp files of one check.
#pragma once
#include <cstdint>
#include <string>

namespace qx {

struct ReportState {
    int32_t sliceCounter = 1;  // the number of the next slice file
    std::string baseName;      // "" writes no Emacs Lisp file
};

}  // namespace qx
