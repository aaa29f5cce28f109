// Library mode end to end: writes term libraries of 10,000 and 100,000
// objects (each with a left- and right-hand side and one well-formedness
// lemma of quantifiers, a second-order argument and an application), runs
// `quillex LIB --ascii -o OUT` on each in this process, and prints the
// times. Fails when the large library takes more than 12 times as long as
// the small one, or when the declaration file does not hold one line per
// object.
//
// usage: bench_library [--smoke] [DIRECTORY]   (default: the system's temporary directory)
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "base/bigstack.h"
#include "driver/program.h"
#include "smoke.h"
#include "zarvo/ascii/writer.h"

using namespace qx;
using namespace qx::zarvo;

namespace {

using Clock = std::chrono::steady_clock;

zarvo_term op(const std::string& name, std::vector<zarvo_term> subs) {
    std::vector<zarvo_bterm> bs;
    for (auto& s : subs) bs.push_back(plainBterm(std::move(s)));
    return mk_zarvo_term(name, {}, std::move(bs));
}
zarvo_term bound(const std::string& name, const std::vector<zarvo_bterm>& bs) { return mk_zarvo_term(name, {}, bs); }
zarvo_term v(const std::string& x) { return mk_zarvo_variable_term(x); }

// forall A:Type, l:(A)List, p:A -> Bool, n:Int. NAME(l; x.p[x]) n in Bool
zarvo_term lemma(const std::string& name) {
    zarvo_term member = op("member", {op("bool", {}), mk_zarvo_apply_term(
        bound(name, {plainBterm(v("l")), zarvo_bterm{op("so_apply", {v("p"), v("x")}), {"x"}}}), v("n"))});
    zarvo_term s = bound("all", {plainBterm(op("int", {})), zarvo_bterm{member, {"n"}}});
    zarvo_term fn = bound("function", {plainBterm(v("A")), zarvo_bterm{op("bool", {}), {""}}});
    s = bound("all", {plainBterm(fn), zarvo_bterm{s, {"p"}}});
    s = bound("all", {plainBterm(op("list", {v("A")})), zarvo_bterm{s, {"l"}}});
    s = bound("uall", {plainBterm(op("universe", {})), zarvo_bterm{s, {"A"}}});
    return op(name + "_wf", {s});
}

zarvo_term object(int i) {
    const std::string name = "const" + std::to_string(i);
    zarvo_term lhs = bound(name, {plainBterm(v("l")), zarvo_bterm{v("x"), {"x"}}});
    zarvo_term rhs = mk_zarvo_lambda_term(op("cons", {v("n"), v("l")}), "n");
    zarvo_operator o{{zarvo_parameter{"o", std::to_string(i)}}, zarvo_opid{"t", name}};
    return mk_zarvo_term_op(o, {plainBterm(lhs), plainBterm(rhs), plainBterm(op("!wf", {lemma(name)}))});
}

// 100 top-level terms sharing the objects.
void writeLibrary(const std::string& path, int objects) {
    std::ofstream f(path, std::ios::binary);
    const int perTerm = objects / 100;
    for (int t = 0; t < 100; ++t) {
        std::vector<zarvo_bterm> bs;
        for (int i = 0; i < perTerm; ++i) bs.push_back(plainBterm(object(t * perTerm + i)));
        zarvo_term top = mk_zarvo_term_op(zarvo_operator{{}, zarvo_opid{"t", "lib"}}, std::move(bs));
        f << toStringAsciiTerm("", top) << "\x04\n";
    }
}

double runMode(const std::string& lib, const std::string& out) {
    int null = ::open("/dev/null", O_WRONLY);
    OutStream console(null);
    auto start = Clock::now();
    runWithLargeStack([&] { return quillexMain({lib, "--ascii", "-o", out}, console); });
    console.flushQuietly();
    double s = std::chrono::duration<double>(Clock::now() - start).count();
    ::close(null);
    return s;
}

size_t lines(const std::string& path) {
    std::ifstream f(path);
    size_t n = 0;
    for (std::string l; std::getline(f, l);) ++n;
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    qx::bench::takeSmokeOption(argc, argv);
    std::filesystem::path dir = argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string();
    dir /= "qx_bench_library_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    const int sizes[] = {qx::bench::sized(10000, 100), qx::bench::sized(100000, 1000)};
    double times[2];
    bool ok = true;
    for (int k = 0; k < 2; ++k) {
        const std::string lib = (dir / ("lib" + std::to_string(sizes[k]) + ".trm")).string();
        const std::string out = lib + ".decls";
        writeLibrary(lib, sizes[k]);
        times[k] = runMode(lib, out);
        const size_t n = lines(out);
        std::printf("%7d objects, %6.1f MB: %.3f s, %zu declarations\n", sizes[k],
                    double(std::filesystem::file_size(lib)) / 1e6, times[k], n);
        if (n != size_t(sizes[k])) ok = false;
    }
    std::filesystem::remove_all(dir);
    const double ratio = times[1] / times[0];
    std::printf("ratio %.2f (at most 12)\n", ratio);
    if (!ok) std::printf("FAIL: a declaration file does not hold one line per object\n");
    const bool linear = qx::bench::goalMet(ratio <= 12);
    if (!linear) std::printf("FAIL: the mode is not linear\n");
    return ok && linear ? 0 : 1;
}
