// Times the whole road from bytes to labelled tree (scan, LR parse, forcing,
// tree building) on generated files of 20,000 and 200,000 declarations,
// prints the ratio of the two times (it must stay at most 12: linear cost)
// and the process's peak memory.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "temp_input.h"
#include "parser/action_context.h"
#include "parser/parse_env.h"
#include "parser/parse_files.h"
#include "platform/bigstack.h"
#include "child_process.h"

using namespace qx;

namespace {

// A mix of declaration forms, one or two lines each.
std::string program(int n) {
    std::string s = "specification bench\n\n";
    for (int i = 0; i < n; ++i) {
        std::string k = std::to_string(i);
        switch (i % 5) {
            case 0: s += "let f" + k + " x y = if x = y then x + " + k + " else y * 2 ;;\n"; break;
            case 1: s += "constant c" + k + " : Int -> Bool ;;\n"; break;
            case 2: s += "let (a" + k + ", b" + k + ") = (1, [x; y; z]) ;;\n"; break;
            case 3: s += "(* note " + k + " *) let g" + k + " = \\z. case z of inl a => a of inr b => b ;;\n"; break;
            default: s += "let h" + k + " = let u = `tok` in (u, \"text\", 3.5) ;;\n"; break;
        }
    }
    return s;
}

// Each measurement runs in a child process of its own, so that every size
// starts from a fresh heap; the child reports its time and node count.
struct Sample {
    double seconds = 1e30;
    size_t nodes = 0;
    long peakKiB = 0;
};

double secondsToBuild(const std::string& file, size_t& nodes);

Sample measure(const std::string& file) {
    return bench::inChildProcess<Sample>([&] {
        Sample s;
        s.seconds = secondsToBuild(file, s.nodes);
        s.peakKiB = bench::peakMemoryKiB();
        return s;
    });
}

double secondsToBuild(const std::string& file, size_t& nodes) {
    double secs = 0;
    runWithLargeStack([&] {
        ActionContext cells;
        TermCounters counters;
        std::ostringstream console;
        ParseEnvironment env{cells, counters, console, {}};
        auto t0 = std::chrono::steady_clock::now();
        TermP tree = parseSpecFiles({file}, env);
        auto t1 = std::chrono::steady_clock::now();
        secs = std::chrono::duration<double>(t1 - t0).count();
        nodes = size_t(counters.label.peek() - 1);
        if (!console.str().empty()) std::cerr << console.str();
        return 0;
    });
    return secs;
}

}  // namespace

int main() {
    const std::string small = qx::bench::tempInputPath("road_small");
    const std::string large = qx::bench::tempInputPath("road_large");
    std::ofstream(small, std::ios::binary) << program(20000);
    std::ofstream(large, std::ios::binary) << program(200000);

    Sample s, l;
    for (int round = 0; round < 3; ++round) {
        Sample a = measure(small), b = measure(large);
        if (a.seconds < s.seconds) s = a;
        if (b.seconds < l.seconds) l = b;
    }
    std::filesystem::remove(small);
    std::filesystem::remove(large);

    double ratio = l.seconds / s.seconds;
    std::printf("bytes to tree, 20000 declarations: %.3f s (%zu nodes), peak memory %.1f MiB\n", s.seconds, s.nodes,
                double(s.peakKiB) / 1024.0);
    std::printf("bytes to tree, 200000 declarations: %.3f s (%zu nodes), peak memory %.1f MiB\n", l.seconds,
                l.nodes, double(l.peakKiB) / 1024.0);
    std::printf("ratio: %.2f (limit 12)\n", ratio);
    return ratio <= 12.0 ? 0 : 1;
}
