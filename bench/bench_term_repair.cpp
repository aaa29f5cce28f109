// The term reader's syntax-error repair, end to end in library mode
// (`quillex LIB --ascii`), on term files of 1,000, 8,000 and 80,000 objects
// with one error that every later object meets again:
// - an open list: three terms opened and never closed, then the objects,
//   each repaired into the list ("inserting  SEMICOLON");
// - a conversion output with one damaged byte: a closing parenthesis of the
//   first object turned into "{", which leaves that object open.
// Prints the best time of three runs of each; fails when 8,000 objects take
// more than 0.2 s or 80,000 more than 2 s, or when a run does not report
// one repair per object.
//
// usage: bench_term_repair [--smoke] [DIRECTORY]   (default: the system's temporary directory)
// --smoke: 100 and 200 objects, one run each, no time judged.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/bigstack.h"
#include "driver/program.h"
#include "platform/console.h"
#include "smoke.h"

using namespace qx;

namespace {

using Clock = std::chrono::steady_clock;

std::string repeated(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * size_t(n));
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

std::string openList(int objects) { return "{a:OPID}({b:OPID}({c:OPID}(\n" + repeated("{d:OPID}()\x04\n", objects); }

// Objects as the conversion writes them; in the first, the closing
// parenthesis of its innermost bound-term list becomes "{".
std::string damagedConversion(int objects) {
    const std::string object =
        "{!abstraction:OPID}\n({f:OPID}();\n {lambda:OPID}\n ({bound_id:OPID,x:v}\n  ({pair:OPID}\n"
        "   ({variable:OPID,x:v}();\n    {natural_number:OPID,1:n}()))))\x04\n";
    std::string first = object;
    first[first.find(")))))")] = '{';
    return first + repeated(object, objects - 1);
}

struct Run {
    double seconds;
    size_t repairs;  // "syntax error: " lines
};

Run runMode(const std::string& lib, const std::string& console) {
    const int fd = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    OutStream out(fd);
    const auto start = Clock::now();
    runWithLargeStack([&] { return quillexMain({lib, "--ascii"}, out); });
    out.flushQuietly();
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    ::close(fd);
    std::ifstream in(console);
    size_t repairs = 0;
    for (std::string l; std::getline(in, l);) repairs += l.starts_with("syntax error: ");
    return {s, repairs};
}

}  // namespace

int main(int argc, char** argv) {
    bench::takeSmokeOption(argc, argv);
    std::filesystem::path dir = argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string();
    dir /= "qx_bench_term_repair_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    struct Shape {
        const char* what;
        std::string (*make)(int);
        int extraRepairs;  // besides one per object after the first (the damage, the end)
    };
    const Shape shapes[] = {{"an open list", openList, 0}, {"a damaged conversion output", damagedConversion, 2}};
    const int sizes[] = {bench::sized(1000, 100), bench::sized(8000, 150), bench::sized(80000, 200)};
    const double limits[] = {1e30, 0.2, 2.0};
    bool ok = true;
    for (const Shape& shape : shapes) {
        for (int k = 0; k < 3; ++k) {
            const std::string lib = (dir / "lib.trm").string();
            std::ofstream(lib, std::ios::binary) << shape.make(sizes[k]);
            Run best{1e30, 0};
            for (int round = 0; round < bench::sized(3, 1); ++round) {
                const Run r = runMode(lib, (dir / "console").string());
                if (r.seconds < best.seconds) best = r;
            }
            const size_t expected = size_t(sizes[k] - 1 + shape.extraRepairs);
            std::printf("%s, %6d objects: %.3f s, %zu repairs\n", shape.what, sizes[k], best.seconds, best.repairs);
            if (best.repairs != expected) {
                std::printf("FAIL: %zu repairs expected\n", expected);
                ok = false;
            }
            if (!bench::goalMet(best.seconds <= limits[k])) {
                std::printf("FAIL: more than %.1f s\n", limits[k]);
                ok = false;
            }
        }
    }
    std::filesystem::remove_all(dir);
    return ok ? 0 : 1;
}
