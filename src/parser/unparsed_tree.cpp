#include "parser/unparsed_tree.h"

#include "base/failures.h"

namespace qx {

namespace {

const char* const kOutsideText = "The parser failed on somewhere outside the text of the file";

// The column of the line's newline character, or 0 when it has none.
int32_t newlineColumn(int32_t line, const LineEnds& ends) {
    if (auto v = ends.newlines.find(line); v && *v >= 1) return *v;
    return 0;
}

}  // namespace

Position placePosition(Position p, const LineEnds& ends) {
    if (int32_t v = newlineColumn(p.line, ends)) return p.column <= v ? p : Position{p.line, v};
    if (p.line > INT32_MIN) {
        if (int32_t w = newlineColumn(p.line - 1, ends)) return {p.line - 1, w};
    }
    // No newline on the line nor on the one before: the first line, without
    // a newline read on it (a one-line file, or a scan stopped there). Its
    // end as the scan recorded it still places what lies on it.
    const Position last = ends.lastLineEnd;
    if (p.line == last.line && last.column > 1) return p.column <= last.column ? p : Position{p.line, last.column};
    // An empty text ends where it starts; that place is still "at its end".
    if (p == last) return p;
    throw Impossible(kOutsideText);
}

TermP unparsedFileTree(const std::vector<SyntaxError>& errors, const LineEnds& ends, const std::string& fileName,
                       Counter& labels) {
    TermList decs;
    decs.reserve(errors.size());
    for (const SyntaxError& e : errors) {
        RegionList placed;
        placed.reserve(e.regions.size());
        for (const Region& r : e.regions) {
            Position from = placePosition(r.from, ends);
            Position to = placePosition(r.to, ends);
            placed.push_back(Region{from, to});
        }
        decs.push_back(mk_term(DEC_PARSE, labels.take(), e.message, std::move(placed), {}, {}));
    }
    TermP file = mk_term(FILE_F, labels.take(), fileName, {}, {}, std::move(decs));
    return mk_term(PROG_P, labels.take(), "", {}, {}, TermList{std::move(file)});
}

}  // namespace qx
