/*
 * Builds the Lisp assignment as a string and, separately, writes a given string to disk; neither
 * function calls the other.
 */
#include "slicer/finished.h"

#include "platform/files.h"
#include "slicer/lisp_string.h"
#include "base/failures.h"

namespace qx {

std::string finishedLispM(std::string_view prefix, std::string_view text) {
    std::string message(prefix);
    // Only the text is replaced, so prefix "E: " with an empty text gives "E: sorry no debugging
    // message".
    message += text.empty() ? std::string_view("sorry no debugging message") : text;
    return "(setq qiv-finished-message \"" + escapeLispString(message) + "\")";
}

void genFinished(const std::string& text, const ReportState& state) {
    if (state.baseName.empty()) return;
    try {
        writeOutputFile(state.baseName + "-finished.el", text);
    } catch (const OutputFileFailure& f) {
        throw Impossible(f.message());
    }
}

}  // namespace qx
