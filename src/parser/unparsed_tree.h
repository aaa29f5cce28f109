// The tree that stands for an input with a lexical or syntax error: a
// PROG_P node over its FILE_F node over one DEC_PARSE node per error.
#pragma once
#include <string>
#include <vector>

#include "base/checked.h"
#include "lexer/newline_map.h"
#include "parser/syntax_error.h"
#include "syntax/term.h"

namespace qx {

// Where the lines of an input end, as far as its scan got: the columns of
// the newlines read, and the end of the last line reached (which has no
// newline entry: the scan has not read one there yet, or the file ends
// without one).
struct LineEnds {
    const NewlineMap& newlines;
    Position lastLineEnd;
};

// Moves a position into the text: past the end of its line it goes to the
// line's end (its newline). A position on a line without a newline (the
// last line, whether empty or not) goes to the newline of the line before;
// only on the first line does the recorded end of the scan stand in for a
// newline. Raises Impossible
// "The parser failed on somewhere outside the text of the file" for a
// position that lies on no line of the text.
Position placePosition(Position p, const LineEnds& ends);

// DEC_PARSE nodes in the order of the errors (value: the message; regions:
// the error's regions placed in the text), then FILE_F (value: the file
// name), then PROG_P, each taking the next label. Labels taken before a
// placement fails stay used.
TermP unparsedFileTree(const std::vector<SyntaxError>& errors, const LineEnds& ends, const std::string& fileName,
                       Counter& labels);

}  // namespace qx
