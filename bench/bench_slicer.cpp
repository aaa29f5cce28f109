// Times building the record of one error whose labels lie in every
// declaration (slice tree, coloured regions), its console report and its
// slice-file text, on generated programs of 20,000 and 200,000
// declarations (processor time, best of three rounds taking turns), and
// prints the ratio of the two times. The linear cost measures 9 to 14 on a
// loaded machine, a quadratic one would give 100: it fails above 20.
//
// usage: bench_slicer [--smoke]
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "../tests/common/parse_helpers.h"
#include "best_of_three.h"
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

// A generated program and the labels of its error.
struct Input {
    TermP prog;
    LabelSet labels;
};

Input input(int n, const std::filesystem::path& dir) {
    std::string file = (dir / ("slicer" + std::to_string(n) + ".vrx")).string();
    std::ofstream(file) << program(n);
    TermP prog = parse(file);
    LabelSet labels = someLabels(prog);
    return {prog, labels};
}

double seconds(const Input& in, OutStream& out) {
    Counter ids{1};
    const double t0 = bench::threadSeconds();
    ErrorRecord r = buildError(in.prog, ErrorRecord{0, nullptr, {}, ek::CIRCULARITY{}, in.labels}, ids);
    printError(1, r, in.prog, out);
    std::string text = sliceFileText(r, out);
    return bench::threadSeconds() - t0;
}

}  // namespace

int main(int argc, char** argv) {
    bench::takeSmokeOption(argc, argv);
    const int smallN = bench::sized(20000, 200), largeN = bench::sized(200000, 2000);
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qx-bench-slicer-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const Input small = input(smallN, dir), large = input(largeN, dir);
    std::filesystem::remove_all(dir);
    int devnull = ::open("/dev/null", O_WRONLY);
    OutStream out(devnull);
    const auto [s, l] = bench::bestOfThree([&] { return seconds(small, out); }, [&] { return seconds(large, out); });
    ::close(devnull);
    const double ratio = l / s;
    std::printf("%7d declarations: %.3f s\n", smallN, s);
    std::printf("%7d declarations: %.3f s\n", largeN, l);
    std::printf("ratio: %.1f (limit 20)\n", ratio);
    return bench::goalMet(ratio <= 20.0) ? 0 : 1;
}
