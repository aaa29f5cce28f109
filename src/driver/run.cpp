#include "driver/run.h"

#include <sstream>

#include "base/failures.h"
#include "driver/convert.h"
#include "driver/session.h"
#include "driver/slicer.h"
#include "platform/files.h"
#include "platform/timer.h"
#include "zarvo/ascii/library_loader.h"
#include "zarvo/ascii/writer.h"
#include "zarvo/library/constant_decls.h"
#include "zarvo/library/type_map.h"

namespace qx {

namespace {

// The largest term file the conversion writes. Each level of bound terms
// indents its lines by one more blank, so the text of a long list grows with
// the square of its length: a list of 100,000 elements would take some ten
// gigabytes, more than memory holds.
constexpr uint64_t kMaxTermFileBytes = uint64_t(1) << 30;

void runConversion(DriverContext& ctx, const RunSettings& s) {
    // The conversion writes no Emacs Lisp file: the output name is for the terms.
    const SlicerResult checked = runSlicer(ctx.cells, ctx.out, false, true, std::nullopt, s.config.lib,
                                           {s.config.inputFile}, s.config.timeLimit, s.config.allowSubtyping);
    if (!checked.ok) {
        ctx.out.write("We won't convert the program into a Zarvo term because it contains errors.\n");
        ctx.out.flush();
        return;
    }
    const std::vector<zarvo::zarvo_term> objects =
        convertCheckedProgram(ctx, checked.checkedTree, checked.env, s.config, s.config.inputFile, checked.solved);
    if (!s.output) return;
    // (Each object's text is followed by 0x04 and a line feed.)
    if (zarvo::asciiTextExceeds(objects, 2, kMaxTermFileBytes))
        throw Impossible(OutputFileFailure("output", *s.output + ".tmp").message());
    std::string text;
    for (const zarvo::zarvo_term& o : objects) {
        text += zarvo::toStringAsciiTerm("", o);
        text += "\x04\n";
    }
    try {
        writeOutputFile(*s.output, text);
    } catch (const OutputFileFailure& f) {
        // A failed rename is no failure of the stream: it stays unknown.
        throw Impossible(f.message());
    }
}

void printLine(std::ostream& out, const std::string& text) {
    out << text << '\n';
    out.flush();
}

// Reads a term library, maps its constants to types and, with an output
// name, writes their declarations.
void runLibrary(DriverContext& ctx, const RunSettings& s) {
    OutStreamView out(ctx.out);
    const bool print = s.config.print;
    const std::vector<zarvo::zarvo_term> terms = zarvo::loadAsciiLibrary(s.split, out, print, s.config.inputFile);
    if (print) printLine(out, "[start mapping]");
    const int64_t start = realClockReading();
    const zarvo::constantTypeMap map = zarvo::terms2typemap(terms, out);
    if (print) {
        for (const zarvo::zarvo_term& t : terms) {
            zarvo::writeAsciiTerm(out, "", t);
            printLine(out, "");
        }
    }
    const int64_t seconds = checkRealTimer(start) / 1000000000;
    if (print) printLine(out, "[end mapping: " + std::to_string(seconds) + "s]");
    if (!s.output) return;
    std::ostringstream decls;
    zarvo::printConstantDecls(map, decls);
    // Failures of the file are not caught: they end the run as unknown ones.
    writeOutputFile(*s.output, decls.str());
}

}  // namespace

RunSettings foldRunOptions(const RunOptions& list, const RunConfig& defaults) {
    RunSettings s{defaults, false, std::nullopt};
    for (const RunOption& o : list) {
        switch (o.kind) {
        case RunOptionKind::OPT_FILE: s.config.inputFile = o.text; break;
        case RunOptionKind::OPT_OUTPUT: s.output = o.text; break;
        case RunOptionKind::OPT_LIB: s.config.lib = o.text; break;
        case RunOptionKind::OPT_TIME: s.config.timeLimit = o.time; break;
        case RunOptionKind::OPT_OBID: s.config.obid = o.text; break;
        case RunOptionKind::OPT_ZARVO_DEFS: s.config.zarvoDefs = o.text; break;
        case RunOptionKind::OPT_ZARVO: s.config.zarvo = true; break;
        case RunOptionKind::OPT_ASCII: s.config.ascii = true; break;
        case RunOptionKind::OPT_SPLIT: s.split = true; break;
        case RunOptionKind::OPT_PRINT: s.config.print = true; break;
        case RunOptionKind::OPT_SANITIZER: s.config.sanitizer = true; break;
        case RunOptionKind::OPT_SESSION: s.config.session = true; break;
        case RunOptionKind::OPT_SUBTYPING: s.config.allowSubtyping = true; break;
        }
    }
    return s;
}

Mode chooseMode(const RunSettings& s) {
    if (s.config.sanitizer) return Mode::Sanity;
    if (s.config.zarvo) return Mode::Conversion;
    if (s.config.ascii) return Mode::Library;
    if (s.config.session) return Mode::Session;
    return Mode::DefaultCheck;
}

void run(const RunOptions& list, DriverContext& ctx) {
    const RunSettings s = foldRunOptions(list, ctx.defaultConfig);
    const RunConfig& c = s.config;
    switch (chooseMode(s)) {
    case Mode::DefaultCheck:
    case Mode::Sanity: {
        ctx.cells.endAfterCheck = true;
        SlicerResult r = runSlicer(ctx.cells, ctx.out, chooseMode(s) == Mode::Sanity, true, s.output, c.lib,
                                   {c.inputFile}, c.timeLimit, c.allowSubtyping);
        ctx.cells.keptUntilExit.push_back(std::make_shared<const SlicerResult>(std::move(r)));
        return;
    }
    case Mode::Conversion:
        runConversion(ctx, s);
        return;
    case Mode::Library:
        runLibrary(ctx, s);
        return;
    case Mode::Session:
        runSession(ctx, c);
        return;
    }
}

}  // namespace qx
