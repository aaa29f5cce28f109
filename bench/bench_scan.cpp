// Scanner throughput: generates a large specification file, scans it to the
// end through the token stream and compares the time with `wc -w` on the
// same file. Fails when the scan takes more than four times as long.
//
// usage: bench_scan [--smoke] [FILE [MEGABYTES]]
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "smoke.h"
#include "temp_input.h"
#include "lexer/lex_errors.h"
#include "lexer/scanner.h"
#include "lexer/source_input.h"
#include "lexer/token_stream.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Rng {
    // The fixed seed makes every run generate the same text for a given size, so timings of
    // different runs compare like with like.
    uint64_t s = 0x9e3779b97f4a7c15ULL;
    uint32_t next() {
        // Unsigned arithmetic wraps modulo 2^64, which this generator relies on. The low bits of
        // such a sequence repeat quickly, so the next line keeps only the top 31.
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return uint32_t(s >> 33);
    }
    // n must not be zero.
    uint32_t below(uint32_t n) { return next() % n; }
};

// Text that looks like real specifications: declarations with keywords,
// identifiers, numerals, strings with escapes, atoms, operators and
// comments, spread over lines of ordinary length.
std::string generate(size_t bytes) {
    // The below() bounds in the loop repeat the lengths of these tables by hand: 22 words, 15
    // identifiers, 12 symbols. Change a table and its bounds together, or entries are never picked
    // or the index runs past the end.
    static const char* const kWords[] = {"let", "letrec", "in", "if", "then", "else", "case", "of",
                                         "where", "with", "type", "parameter", "constant", "import",
                                         "Base", "Prior", "Once", "Send", "OnLoc", "self", "any", "MSG"};
    static const char* const kIds[] = {"x", "loc", "sender", "handler", "state_1", "acc'", "next-hop",
                                       "count", "msgs", "Ping", "Pong", "f", "g", "queue", "timeout"};
    static const char* const kSyms[] = {"=", "+", "->", "=>", ">>=", "|", "@|", "::", "<=", "&", "*", "~"};
    Rng r;
    std::string out;
    out.reserve(bytes + 256);
    out += "specification bench\n\n";
    // Size is tested only between declarations, so the text ends on a whole one and may run
    // somewhat past bytes.
    while (out.size() < bytes) {
        switch (r.below(6)) {
            case 0:
                out += "(* ";
                out += kIds[r.below(15)];
                out += " handles (* nested \"quoted\" *) the reply *)\n";
                break;
            case 1:
                out += "parameter ";
                out += kIds[r.below(15)];
                out += " : Loc ;;\n";
                break;
            // Values 2 to 5 land here, so about two thirds of the picks are definitions.
            default: {
                out += r.below(2) ? "let " : "letrec ";
                out += kIds[r.below(15)];
                // Gives 4 to 13 items.
                int items = 4 + int(r.below(10));
                for (int i = 0; i < items; ++i) {
                    out += ' ';
                    switch (r.below(8)) {
                        case 0: out += kWords[r.below(22)]; break;
                        case 1: out += std::to_string(r.below(100000)); break;
                        // The doubled backslashes put the escapes themselves into the file,
                        // leaving them for the scanner to decode.
                        case 2: out += "\"text \\t with \\065 escapes\""; break;
                        case 3: out += r.below(2) ? "`atom`" : "``a b c``"; break;
                        case 4: out += kSyms[r.below(12)]; break;
                        case 5: out += r.below(2) ? "1.5e~3" : "0x1F"; break;
                        default: out += kIds[r.below(15)]; break;
                    }
                }
                out += " ;;\n";
                if (r.below(4) == 0) out += '\n';
            }
        }
    }
    return out;
}

struct ScanResult {
    double seconds;
    size_t tokens;
};

ScanResult scanFile(const std::string& path) {
    // The clock starts before the file is opened and stops after it is closed, so the scan is
    // charged for its input as wc is.
    auto t0 = Clock::now();
    auto sc = std::make_shared<qx::ScannerState>(path, qx::openSourceFile(path, std::cout));
    qx::TokenStream s = qx::makeTokenStream(sc);
    size_t n = 0;
    for (;;) {
        qx::TokenPair p = qx::get(s);
        ++n;
        // The count comes before this test, so the end-of-file token is included and an empty
        // input would give 1.
        if (p.token.terminal == qx::T::EOF_) break;
        s = std::move(p.rest);
    }
    sc->closeInput();
    return {std::chrono::duration<double>(Clock::now() - t0).count(), n};
}

// wc -w on the file, started directly (no shell) with its output discarded.
double timeWc(const std::string& path) {
    // Process creation and program loading count towards the time of wc.
    auto t0 = Clock::now();
    pid_t pid = ::fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(2);
    }
    if (pid == 0) {
        int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, 1);
        const char* argv[] = {"wc", "-w", path.c_str(), nullptr};
        ::execvp("wc", const_cast<char* const*>(argv));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    double t = std::chrono::duration<double>(Clock::now() - t0).count();
    // A failed exec ends the child with 127, which is caught here instead of being timed as a very
    // fast wc.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << "wc -w failed\n";
        std::exit(2);
    }
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before argv is read, since argv[1] and argv[2] are taken as FILE and MEGABYTES.
    qx::bench::takeSmokeOption(argc, argv);
    // The generated input goes to the temporary directory unless a path is given.
    std::string path = argc > 1 ? argv[1] : qx::bench::tempInputPath("scan");
    size_t mb = argc > 2 ? size_t(std::atol(argv[2])) : size_t(qx::bench::sized(24, 1));
    {
        std::string text = generate(mb << 20);
        // A FILE named by the caller is output: its previous content is replaced by generated
        // text.
        std::ofstream f(path, std::ios::binary);
        f << text;
        if (!f) {
            std::cerr << "cannot write " << path << "\n";
            return 2;
        }
    }
    // This is the requested size, so 24 gives 24.0 although the file is slightly larger.
    double size = double(mb << 20) / (1 << 20);
    try {
        // Best of three runs each, interleaved, after one warm-up of the file cache.
        timeWc(path);
        double bestScan = 1e9, bestWc = 1e9;
        size_t tokens = 0;
        for (int i = 0, rounds = qx::bench::smokeRun() ? 1 : 3; i < rounds; ++i) {
            ScanResult r = scanFile(path);
            tokens = r.tokens;
            bestScan = std::min(bestScan, r.seconds);
            bestWc = std::min(bestWc, timeWc(path));
        }
        // For example, 0.6 s against 0.2 s gives 3.0 and passes, while 0.9 s gives 4.5 and is too
        // slow.
        double ratio = bestScan / bestWc;
        std::printf("file:    %s (%.1f MB)\n", path.c_str(), size);
        std::printf("scan:    %.3f s, %zu tokens, %.1f MB/s, %.1f Mtokens/s\n", bestScan, tokens,
                    size / bestScan, double(tokens) / bestScan / 1e6);
        std::printf("wc -w:   %.3f s, %.1f MB/s\n", bestWc, size / bestWc);
        std::printf("ratio:   %.2f (limit 4.00) %s\n", ratio, ratio <= 4.0 ? "OK" : "TOO SLOW");
        // Only the default temporary file is deleted; a file the caller named stays.
        if (argc <= 1) std::filesystem::remove(path);
        return qx::bench::goalMet(ratio <= 4.0) ? 0 : 1;
    } catch (const qx::LexFailure& f) {
        std::cerr << "lexical failure " << f.what() << " at " << f.regions[0].from.line << "."
                  << f.regions[0].from.column << "\n";
        // Status 2 means the measurement could not be made, as opposed to 1 for a missed goal.
        return 2;
    }
}
