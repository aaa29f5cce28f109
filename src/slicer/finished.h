// The finished-message file through which the editor front end learns how a
// check ended.
#pragma once
#include <string>
#include <string_view>

#include "slicer/report_state.h"

namespace qx {

// "(setq qiv-finished-message \"" prefix text "\")", with "sorry no debugging
// message" in place of an empty text; the message is escaped as an Emacs
// Lisp string, since failure texts can hold quotes, backslashes and line feeds.
std::string finishedLispM(std::string_view prefix, std::string_view text);

// Writes text as baseName "-finished.el"; nothing when the base name is
// empty. A temporary file that cannot be created, written or closed is
// Impossible with the output-file message; a failed rename passes through.
void genFinished(const std::string& text, const ReportState& state);

}  // namespace qx
