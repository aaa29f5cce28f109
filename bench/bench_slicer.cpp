// Times building the record of one error whose labels lie in every
// declaration (slice tree, coloured regions), its console report and its
// slice-file text, on generated programs of 20,000 and 200,000
// declarations, and prints the ratio of the two times (linear cost keeps it
// near 10).
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "../tests/common/parse_helpers.h"
#include "slicer/lisp_slice.h"
#include "slicer/report.h"
#include "slicer/slice.h"

using namespace qx;

namespace {

std::string program(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        std::string k = std::to_string(i);
        if (i % 2) s += "let f" + k + " x = if x = y then g x else (x, [1; 2]) ;;\n";
        else s += "constant c" + k + " : Int -> Bool ;;\n";
    }
    return s;
}

TermP parse(const std::string& file) {
    std::string console;
    return test::parseFiles({file}, console);
}

// Every third label of the program.
LabelSet someLabels(const TermP& prog) {
    std::vector<int32_t> v;
    std::vector<const Term*> stack{prog.get()};
    while (!stack.empty()) {
        const Term* t = stack.back();
        stack.pop_back();
        if (t->label % 3 == 0) v.push_back(t->label);
        for (const TermP& c : t->children) stack.push_back(c.get());
    }
    return LabelSet::fromLabels(std::move(v));
}

double secondsFor(int n, const std::filesystem::path& dir) {
    std::string file = (dir / ("slicer" + std::to_string(n) + ".vrx")).string();
    std::ofstream(file) << program(n);
    TermP prog = parse(file);
    LabelSet labels = someLabels(prog);
    int devnull = ::open("/dev/null", O_WRONLY);
    OutStream out(devnull);
    Counter ids{1};
    double best = 1e30;
    for (int round = 0; round < 3; ++round) {
        auto t0 = std::chrono::steady_clock::now();
        ErrorRecord r = buildError(prog, ErrorRecord{0, nullptr, {}, ek::CIRCULARITY{}, labels}, ids);
        printError(1, r, prog, out);
        std::string text = sliceFileText(r, out);
        auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    ::close(devnull);
    std::printf("%7d declarations: %.3f s\n", n, best);
    return best;
}

}  // namespace

int main() {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "qx-bench-slicer";
    std::filesystem::create_directories(dir);
    double small = secondsFor(20000, dir);
    double large = secondsFor(200000, dir);
    std::printf("ratio: %.1f\n", large / small);
    std::filesystem::remove_all(dir);
    return 0;
}
