// Term-file reader throughput: writes library-like term files of 5 MB and
// 50 MB with the term writer, reads each back through the file reader, and
// prints MB/s. Fails when the large file takes more than 12 times as long
// as the small one (the reader must stay linear), or when a file does not
// read back as the terms written.
//
// usage: bench_terms [--smoke] [DIRECTORY]   (default: the system's temporary directory)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "smoke.h"
#include "zarvo/ascii/term_parser.h"
#include "zarvo/ascii/writer.h"
#include "zarvo/terms/alpha.h"

using namespace qx::zarvo;

namespace {

using Clock = std::chrono::steady_clock;

struct Rng {
    uint64_t s = 0x9e3779b97f4a7c15ULL;
    uint32_t below(uint32_t n) {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return uint32_t(s >> 33) % n;
    }
};

// A library object: an abstraction whose right-hand side nests lambdas,
// applications, variables, numbers and tokens, with a list of lemmas.
zarvo_term object(Rng& r, int n) {
    static const char* const kOps[] = {"apply", "pair", "cons", "ifthenelse", "spread", "callbyvalue"};
    static const char* const kVars[] = {"x", "y", "loc", "msg", "state", "acc", "f", "z'"};
    std::vector<zarvo_term> pool;
    for (int i = 0; i < 40; ++i) {
        zarvo_term t = [&]() -> zarvo_term {
            switch (r.below(4)) {
                case 0: return mk_zarvo_variable_term(kVars[r.below(8)]);
                case 1: return mk_zarvo_integer_term(int32_t(r.below(100000)) - 50000);
                case 2: return mk_zarvo_term("token", {{"t", "handler_" + std::to_string(r.below(500))}}, {});
                default: return mk_zarvo_term("it", {}, {});
            }
        }();
        for (int d = int(r.below(6)); d > 0 && !pool.empty(); --d) {
            if (r.below(3) == 0) {
                t = mk_zarvo_lambda_term(t, kVars[r.below(8)]);
            } else {
                std::vector<zarvo_bterm> bs{plainBterm(t), plainBterm(pool[r.below(uint32_t(pool.size()))])};
                t = mk_zarvo_term(kOps[r.below(6)], {}, std::move(bs));
            }
        }
        pool.push_back(t);
    }
    std::vector<zarvo_bterm> lemmas;
    for (int i = 0; i < 3; ++i)
        lemmas.push_back(plainBterm(mk_zarvo_term("lemma", {{"t", "wf_" + std::to_string(n) + "_" + std::to_string(i)}}, {})));
    std::vector<zarvo_bterm> parts{plainBterm(mk_zarvo_term("object", {{"t", "obj" + std::to_string(n)}, {"o", ""}}, {})),
                                   plainBterm(pool.back()), plainBterm(mk_zarvo_term("!wf", {}, std::move(lemmas)))};
    return mk_zarvo_term("!abstraction", {}, std::move(parts));
}

struct Run {
    double seconds;
    size_t bytes;
};

Run readBack(const std::string& path, size_t bytes) {
    std::vector<zarvo_term> written;
    {
        Rng r;
        std::ofstream f(path, std::ios::binary);
        size_t size = 0;
        for (int n = 0; size < bytes; ++n) {
            written.push_back(object(r, n));
            std::string text = toStringAsciiTerm("", written.back()) + "\x04\n";
            size += text.size();
            f << text;
        }
        bytes = size;
    }
    std::ostringstream console;
    auto t0 = Clock::now();
    std::vector<zarvo_term> read = parseAsciiFiles({path}, false, console);
    double secs = std::chrono::duration<double>(Clock::now() - t0).count();
    std::filesystem::remove(path);
    if (read.size() != written.size() || !console.str().empty()) {
        std::cerr << "bench_terms: " << path << " did not read back\n";
        std::exit(1);
    }
    for (size_t i = 0; i < read.size(); i += 97)
        if (!alpha_equal_terms(read[i], written[i])) {
            std::cerr << "bench_terms: term " << i << " differs\n";
            std::exit(1);
        }
    return {secs, bytes};
}

}  // namespace

int main(int argc, char** argv) {
    qx::bench::takeSmokeOption(argc, argv);
    std::filesystem::path dir = argc > 1 ? argv[1] : std::filesystem::temp_directory_path();
    std::string base = (dir / ("bench_terms_" + std::to_string(getpid()))).string();
    // In a smoke run, 50 KB and 500 KB.
    const size_t smallBytes = size_t(qx::bench::sized(5 << 20, 50 << 10));
    Run small = readBack(base + "_small.trm", smallBytes);
    Run large = readBack(base + "_large.trm", 10 * smallBytes);
    auto mbs = [](const Run& r) { return double(r.bytes) / (1 << 20) / r.seconds; };
    double ratio = large.seconds / small.seconds;
    std::printf("%.1f MB: %.3f s, %.1f MB/s\n%.1f MB: %.3f s, %.1f MB/s\nratio %.2f (at most 12)\n",
                double(small.bytes) / (1 << 20), small.seconds, mbs(small), double(large.bytes) / (1 << 20),
                large.seconds, mbs(large), ratio);
    return qx::bench::goalMet(ratio <= 12) ? 0 : 1;
}
