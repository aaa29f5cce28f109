// Times the whole road from bytes to labelled tree (scan, LR parse, forcing,
// tree building and the tree's teardown) as a process of its own on
// generated files of 20,000 and 200,000 declarations, beside
// `ocamlc.opt -stop-after parsing` on the same 200,000 declarations written
// in OCaml. Prints processor and real time and peak memory of each, the
// ratio of the two quillex sizes (linear cost: at most 12) and quillex's
// share of OCaml's time. Inputs go to a fresh temporary directory; OCaml
// (Debian package ocaml-nox) is installed with apt-get when missing.
//
// `bench_road --parse FILE` is the measured process: it parses FILE to its
// tree, prints the node count, and tears the tree down before it exits.
// `bench_road --tree-bytes FILE` prints the bytes that FILE's tree takes.
// `bench_road --tree-digest FILE` prints a digest of FILE's whole tree
// (every kind, class, label, value, region and child, in order), so that a
// change to the front end can be checked to build the very same tree.
// `bench_road --smoke` runs small sizes once, without OCaml.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/bigstack.h"
#include "grammar/action_context.h"
#include "parser/parse_env.h"
#include "timed_run.h"
#include "treebuild/parse_files.h"

using namespace qx;
namespace fs = std::filesystem;

namespace {

// A mix of declaration forms, one or two lines each, in both languages.
void writePrograms(int n, const fs::path& qx, const fs::path* ml) {
    std::ofstream q(qx, std::ios::binary), o;
    if (ml) o.open(*ml, std::ios::binary);
    q << "specification bench\n\n";
    for (int i = 0; i < n; ++i) {
        const std::string k = std::to_string(i);
        switch (i % 5) {
            case 0:
                q << "let f" << k << " x y = if x = y then x + " << k << " else y * 2 ;;\n";
                o << "let f" << k << " x y = if x = y then x + " << k << " else y * 2 ;;\n";
                break;
            case 1:
                q << "constant c" << k << " : Int -> Bool ;;\n";
                o << "external c" << k << " : int -> bool = \"c\" ;;\n";
                break;
            case 2:
                q << "let (a" << k << ", b" << k << ") = (1, [x; y; z]) ;;\n";
                o << "let (a" << k << ", b" << k << ") = (1, [x; y; z]) ;;\n";
                break;
            case 3:
                q << "(* note " << k << " *) let g" << k << " = \\z. case z of inl a => a of inr b => b ;;\n";
                o << "(* note " << k << " *) let g" << k << " = fun z -> match z with `Inl a -> a | `Inr b -> b ;;\n";
                break;
            default:
                q << "let h" << k << " = let u = `tok` in (u, \"text\", 3.5) ;;\n";
                o << "let h" << k << " = let u = `Tok in (u, \"text\", 3.5) ;;\n";
                break;
        }
    }
}

// Parses FILE on a large stack and hands its tree (null on failure) and
// the counters to use; the tree is torn down when use returns.
template <class F>
int withTree(const std::string& file, F&& use) {
    return runWithLargeStack([&] {
        ActionContext cells;
        TermCounters counters;
        std::ostringstream console;
        ParseEnvironment env{cells, counters, console, {}};
        TermP tree = parseSourceFiles({file}, env);
        if (!console.str().empty()) std::cerr << console.str();
        return use(tree, counters);
    });
}

// The measured process.
int parseOnly(const std::string& file) {
    return withTree(file, [](const TermP& tree, const TermCounters& counters) {
        std::printf("%lld\n", static_cast<long long>(counters.label.peek() - 1));
        return tree ? 0 : 1;
    });
}

// `bench_road --tree-bytes FILE`: the bytes of FILE's tree in node blocks
// (each node with its lists, rounded to the pool's grain) and in the blocks
// of long values, each shared node counted once.
int treeBytes(const std::string& file) {
    return withTree(file, [](const TermP& tree, const TermCounters&) {
        if (!tree) return 1;
        auto rounded = [](size_t n) { return (n + 15) / 16 * 16; };
        std::unordered_set<const Term*> seen;
        std::vector<const Term*> stack{tree.get()};
        size_t nodes = 0, blocks = 0, values = 0;
        while (!stack.empty()) {
            const Term* t = stack.back();
            stack.pop_back();
            if (!seen.insert(t).second) continue;
            ++nodes;
            blocks += rounded(sizeof(Term) + t->children.size() * sizeof(TermP) +
                              (t->regions.size() + t->parents.size()) * sizeof(Region));
            if (t->value.size() > 15) values += rounded(sizeof(size_t) + t->value.size() + 1);
            for (const TermP& c : t->children) stack.push_back(c.get());
        }
        std::printf("%zu distinct nodes of %zu bytes: %zu bytes in node blocks, %zu in long values (%.1f MB)\n",
                    nodes, sizeof(Term), blocks, values, double(blocks + values) / 1e6);
        // What a reader of the tree pays: walks that read every list and value.
        const auto start = std::chrono::steady_clock::now();
        constexpr int kWalks = 5;
        long long sum = 0;
        for (int w = 0; w < kWalks; ++w) {
            stack.assign(1, tree.get());
            while (!stack.empty()) {
                const Term* t = stack.back();
                stack.pop_back();
                sum += long(t->value.size()) + (t->value.empty() ? 0 : t->value[0]);
                for (const Region& r : t->regions) sum += r.from.line;
                for (const Region& r : t->parents) sum += r.to.column;
                for (const TermP& c : t->children) stack.push_back(c.get());
            }
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("one walk reading every list and value: %.1f ms (check %lld)\n", ms / kWalks, sum);
        return 0;
    });
}

// FNV-1a over a preorder walk; a child list's length goes in before its
// children, so that two different shapes do not read alike.
int treeDigest(const std::string& file) {
    return withTree(file, [](const TermP& tree, const TermCounters& counters) {
        if (!tree) return 1;
        uint64_t h = 1469598103934665603ull;
        auto mix = [&h](const void* p, size_t n) {
            const auto* b = static_cast<const unsigned char*>(p);
            for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
        };
        auto num = [&mix](int64_t v) { mix(&v, sizeof v); };
        auto regions = [&num](const auto& list) {
            num(int64_t(list.size()));
            for (const Region& r : list) {
                num(r.from.line);
                num(r.from.column);
                num(r.to.line);
                num(r.to.column);
            }
        };
        std::vector<const Term*> stack{tree.get()};
        size_t nodes = 0;
        while (!stack.empty()) {
            const Term* t = stack.back();
            stack.pop_back();
            ++nodes;
            num(t->kind);
            num(t->cls);
            num(t->label);
            const std::string_view v = t->value;
            num(int64_t(v.size()));
            mix(v.data(), v.size());
            regions(t->regions);
            regions(t->parents);
            num(int64_t(t->children.size()));
            for (size_t i = t->children.size(); i-- > 0;) stack.push_back(t->children[i].get());
        }
        std::printf("%zu nodes, next label %lld, digest %016llx\n", nodes,
                    static_cast<long long>(counters.label.peek()), static_cast<unsigned long long>(h));
        return 0;
    });
}

void print(const bench::Run& r) {
    std::printf("%.3f s processor time, %.3f s real, peak memory %.1f MiB (status %d)\n", r.seconds, r.wall,
                double(r.peakKiB) / 1024.0, r.status);
}

}  // namespace

int main(int argc, char** argv) {
    bench::takeSmokeOption(argc, argv);
    if (argc == 3 && std::string_view(argv[1]) == "--parse") return parseOnly(argv[2]);
    if (argc == 3 && std::string_view(argv[1]) == "--tree-bytes") return treeBytes(argv[2]);
    if (argc == 3 && std::string_view(argv[1]) == "--tree-digest") return treeDigest(argv[2]);

    char tmpl[] = "/tmp/qx_bench_road_XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const fs::path dir = tmpl;
    const fs::path small = dir / "road_small.vrx", large = dir / "road_large.vrx", ml = dir / "road_large.ml";
    const int smallN = bench::sized(20000, 200), largeN = bench::sized(200000, 2000);
    writePrograms(smallN, small, nullptr);
    writePrograms(largeN, large, &ml);
    const std::string self = fs::read_symlink("/proc/self/exe").string();

    // The three programs take turns, round after round, so that a change of
    // the machine's load falls on all of them alike; the best round of each
    // counts.
    const bool ocaml = bench::installOcaml(dir);
    bench::Run s, l, o;
    s.seconds = l.seconds = o.seconds = 1e30;
    auto keepBest = [](bench::Run& best, bench::Run r) {
        if (best.status != 0 && best.seconds < 1e30) return;  // a failed round stays reported
        if (r.status != 0 || r.seconds < best.seconds) best = std::move(r);
    };
    const int rounds = bench::smokeRun() ? 1 : 5;
    for (int round = 0; round < rounds; ++round) {
        keepBest(s, bench::runTimed({self, "--parse", small.string()}, dir / "out_small", 1));
        keepBest(l, bench::runTimed({self, "--parse", large.string()}, dir / "out_large", 1));
        if (ocaml)
            keepBest(o, bench::runTimed({"ocamlc.opt", "-stop-after", "parsing", "-c", ml.string()},
                                        dir / "out_ocaml", 1));
    }
    std::printf("%s nodes, %s nodes\n", s.out.substr(0, s.out.find('\n')).c_str(),
                l.out.substr(0, l.out.find('\n')).c_str());
    std::printf("best of %d rounds each, taking turns\n", rounds);
    std::printf("quillex, bytes to tree, %d declarations: ", smallN);
    print(s);
    std::printf("quillex, bytes to tree, %d declarations: ", largeN);
    print(l);
    const double ratio = l.seconds / s.seconds;
    std::printf("ratio %d / %d: %.2f (limit 12)\n", largeN, smallN, ratio);
    const double peakMiB = double(l.peakKiB) / 1024.0;
    std::printf("peak memory, %d declarations: %.1f MiB (goal: at most 400)\n", largeN, peakMiB);
    int failures = !bench::goalMet(ratio <= 12.0) + (s.status != 0) + (l.status != 0);

    if (ocaml) {
        std::printf("ocamlc.opt -stop-after parsing, same %d declarations: ", largeN);
        print(o);
        if (o.status == 0) {
            std::printf("ratio quillex / ocaml, processor time: %.3f (goal: at most 0.333)\n", l.seconds / o.seconds);
            std::printf("ratio quillex / ocaml, real time: %.3f\n", l.wall / o.wall);
            std::printf("ratio quillex / ocaml, peak memory: %.3f\n", double(l.peakKiB) / double(o.peakKiB));
        }
    } else {
        std::printf("ocamlc.opt not available: no comparison\n");
    }
    fs::remove_all(dir);
    return failures == 0 ? 0 : 1;
}
