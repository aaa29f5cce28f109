/*
 * Turns error records into Emacs Lisp text by plain string concatenation. Each record becomes a
 * set of field strings, which are then laid out one per line as an entry, and the entries are
 * joined into a list body or wrapped in a setq form. File names, slices and kind texts pass
 * through escapeLispString before they are quoted. No state is kept between calls.
 */
#include "slicer/lisp_slice.h"

#include "slicer/error_text.h"
#include "slicer/lisp_string.h"
#include "slicer/print/export.h"
#include "slicer/slice.h"

namespace qx {

namespace {

void appendRegion(std::string& s, const ColouredRegion& r) {
    s += "(L (";
    s += std::to_string(r.region.from.line);
    s += ' ';
    s += std::to_string(r.region.from.column);
    s += ' ';
    s += std::to_string(r.region.to.line);
    s += ' ';
    s += std::to_string(r.region.to.column);
    s += ") ";
    s += regionLetter(r.colour);
    s += ')';
}

const std::string kFieldIndent(16, ' ');

}  // namespace

std::string exportRegionsToLisp(const FileRegions& file) {
    // The name is escaped as a whole string, so that a quote or a control
    // character in it cannot end the string early.
    std::string s = "(\"" + escapeLispString(file.file) + "\" . (";
    // With no regions the loop adds nothing, and the element reads ("NAME" . ()).
    for (size_t i = 0; i < file.regions.size(); ++i) {
        if (i) s += ' ';
        appendRegion(s, file.regions[i]);
    }
    s += "))";
    return s;
}

LispFields exportErrorToLisp(const ErrorRecord& record, OutStream& out) {
    LispFields f;
    f.id = "(id . " + std::to_string(record.id) + ")";
    f.regions = "(regions . (";
    for (size_t i = 0; i < record.regions.size(); ++i) {
        if (i) f.regions += ' ';
        f.regions += exportRegionsToLisp(record.regions[i]);
    }
    f.regions += "))";
    // The slice pointer must be set, as it is dereferenced unchecked. Escaping turns a line feed
    // into a backslash and n, which keeps the field on one line.
    f.slice = "(slice . \"" + escapeLispString(exportTerm(*record.slice, out)) + "\")";
    f.ast = "(ast . \"\")";
    f.assumptions = "(assumptions . ())";
    f.kind = "(kind . (" + std::string(lispCodeOfKind(record.kind)) + " \"" +
             escapeLispString(toStringErrorKindText(record.kind)) + "\"))";
    f.remove = "(remove . ())";
    f.minimal = "(minimal . true)";
    return f;
}

std::string exportErrorsToLisp(std::string_view prefix, const std::vector<ErrorRecord>& records,
                               OutStream& out) {
    std::string s;
    for (size_t k = 0; k < records.size(); ++k) {
        LispFields f = exportErrorToLisp(records[k], out);
        bool last = k + 1 == records.size();
        if (k) s += '\n';
        // The 15 blanks and the parenthesis put id in column 16, level with the fields that
        // kFieldIndent indents below it.
        s += k == 0 ? std::string(prefix) : std::string(15, ' ');
        s += '(';
        s += f.id;
        // An entry holds seven of the eight fields: the last record shows assumptions, earlier
        // ones ast. A single record is also the last, so sliceFileText writes assumptions.
        for (const std::string* field :
             {&f.regions, &f.slice, last ? &f.assumptions : &f.ast, &f.kind, &f.remove, &f.minimal}) {
            s += '\n';
            s += kFieldIndent;
            s += *field;
        }
        s += ')';
    }
    return s;
}

std::string sliceFileText(const ErrorRecord& record, OutStream& out) {
    return "(setq qiv-slice-data '(" + exportErrorsToLisp("", {record}, out) + ")\n  )";
}

}  // namespace qx
