/*
 * Loads a library of terms from one file, either directly or after an external command has cut it
 * into pieces. Progress lines go to the given stream when asked for. Failures of the command, of
 * file access or of the output stream are reported as text and then raised as Impossible; other
 * exceptions pass through unchanged.
 */
#include "zarvo/ascii/library_loader.h"

#include <ios>

#include "platform/console.h"
#include "platform/directories.h"
#include "platform/process.h"
#include "platform/timer.h"
#include "zarvo/ascii/term_parser.h"

namespace qx::zarvo {

namespace {

// Flushes each line so that it appears while the long step it announces is still running.
void line(std::ostream& out, const std::string& text) {
    out << text << '\n';
    out.flush();
}

// Cuts F into pieces in D with the external command.
void splitLibrary(std::ostream& out, bool progress, const std::string& file, const std::string& dir) {
    if (progress) line(out, "[start splitting file " + file + "]");
    // Pieces of an earlier run would be read as if they were this file's.
    removeFilesInDirectory(dir);
    // The command writes to the same standard output: ours goes first.
    out.flush();
    const ProgramEnd end = runProgramAndWait({"splitAscii", file, dir});
    if (progress) line(out, "[end splitting file " + file + "]");
    // A command ended by a signal has no exit status of its own, so the two cases get separate
    // messages.
    if (end.signalled) throw SystemError("splitAscii killed by signal " + std::to_string(end.number));
    if (end.number != 0) throw SystemError("splitAscii exited with status " + std::to_string(end.number));
}

// Prints the loader's failure message and raises it as an internal error.
[[noreturn]] void failWith(std::ostream& out, const std::string& message, bool outFailed) {
    // The message goes to the given stream if that still works, and to the error stream otherwise.
    // The catch keeps a stream that throws on failure from replacing the Impossible raised at the
    // end.
    const std::string text = message + "\n";
    bool shown = false;
    if (!outFailed) {
        try {
            out << text;
            out.flush();
            shown = !out.fail();
        } catch (const std::exception&) {
        }
    }
    if (!shown) writeOnErrorStream(text);
    throw Impossible(message);
}

}  // namespace

std::vector<std::string> listDirFiles(const std::string& dir) {
    // Keeps the order in which the names were read and puts the directory before each.
    std::vector<std::string> paths = readDirectoryNames(dir);
    for (std::string& p : paths) p = dir + "/" + p;
    return paths;
}

std::vector<zarvo_term> loadAsciiLibrary(bool split, std::ostream& out, bool progress, const std::string& file) {
    try {
        if (progress) line(out, "[start parsing]");
        // Taken before the split, so the reported time covers splitting as well as parsing.
        const int64_t start = realClockReading();
        std::vector<std::string> files;
        if (split) {
            // The pieces of lib.txt go to lib.txt-split, beside the file itself.
            const std::string dir = file + "-split";
            splitLibrary(out, progress, file, dir);
            files = listDirFiles(dir);
        } else {
            files.push_back(file);
        }
        std::vector<zarvo_term> terms = parseAsciiFiles(files, progress, out);
        // Whole seconds, rounded down: 2900000000 is shown as 2s.
        const int64_t seconds = checkRealTimer(start) / 1000000000;
        if (progress) line(out, "[end parsing: " + std::to_string(seconds) + "s]");
        // A stream that does not throw only records a failed write, so lost output is detected
        // here before the terms are returned.
        if (out.fail()) throw std::ios_base::failure("standard output");
        return terms;
    } catch (const SystemError& e) {
        failWith(out, "cannot run command: " + e.message, false);
    } catch (const TermFileAccessFailure&) {
        failWith(out, "cannot access file: " + file, false);
    } catch (const OutputError&) {
        // Passing true sends the message straight to the error stream, because the output stream
        // has already failed.
        failWith(out, "cannot access file: " + file, true);
    } catch (const std::ios_base::failure&) {
        failWith(out, "cannot access file: " + file, true);
    }
}

}  // namespace qx::zarvo
