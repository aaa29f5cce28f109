// The Emacs Lisp text of slice files: one error record as an entry of the
// list qiv-slice-data that the editor front end reads.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "solver/error_kind.h"

namespace qx {

// The eight field texts of one entry, each without a line feed.
struct LispFields {
    std::string id;           // (id . N)
    std::string regions;      // (regions . (FILE ...))
    std::string slice;        // (slice . "TEXT")
    std::string ast;          // (ast . "")
    std::string assumptions;  // (assumptions . ())
    std::string kind;         // (kind . (CODE "TEXT"))
    std::string remove;       // (remove . ())
    std::string minimal;      // (minimal . true)
};

// The fields of a record. The slice is printed with exportTerm, whose
// failure (after its debug text on out) passes through.
LispFields exportErrorToLisp(const ErrorRecord& record, OutStream& out);

// One file's element of the regions field:
// ("NAME" . ((L (SL SC EL EC) LETTER) ...)).
std::string exportRegionsToLisp(const FileRegions& file);

// The entries of the records, the first behind prefix, each later one on a
// line of its own behind 15 blanks; "" for no record.
std::string exportErrorsToLisp(std::string_view prefix, const std::vector<ErrorRecord>& records,
                               OutStream& out);

// The whole text of the slice file of one record.
std::string sliceFileText(const ErrorRecord& record, OutStream& out);

}  // namespace qx
