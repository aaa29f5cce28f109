// Constraint generation of small programs parsed by the real parser: the
// generated environments written by the debug printer (on one line), and the
// internal errors that end a generation.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "../common/parse_helpers.h"
#include "base/bigstack.h"
#include "base/failures.h"
#include "constraints/gen.h"
#include "constraints/gen_decs.h"
#include "env_shape.h"
#include "constraints/print_env.h"
#include "syntax/queries.h"

namespace qx::test {

// The parsed tree of the texts, one file each, in order.
inline TermP parseTexts(const std::vector<std::string>& texts) {
    static int serial = 0;
    std::vector<std::string> names;
    for (const auto& t : texts) {
        auto file = std::filesystem::temp_directory_path() /
                    ("qx_gen_" + std::to_string(getpid()) + "_" + std::to_string(serial++) + ".vrx");
        std::ofstream(file, std::ios::binary) << t;
        names.push_back(file.string());
    }
    std::string console;
    TermP tree = parseFiles(names, console);
    for (const auto& n : names) std::filesystem::remove(n);
    EXPECT_TRUE(tree) << console;
    return tree;
}

inline std::string oneLine(const Env& e) {
    std::string s = toStringEnv(e);
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != '\n') out += c;
    return out;
}

// Runs f on the work stack with fresh counters; an internal error's message
// comes back as "Impossible: ..." (with the diagnostic output after "|").
struct GenRun {
    std::string text;     // the compact rendering
    std::string printed;  // the debug printer's text
    std::string diag;
    ConstraintCounters counters;
};

inline GenRun runGen(const std::function<EnvP(ConstraintCounters&, std::ostream&)>& f) {
    GenRun r;
    runWithLargeStack([&] {
        std::ostringstream diag;
        try {
            EnvP e = f(r.counters, diag);
            r.text = shape(*e);
            r.printed = oneLine(*e);
        } catch (const Impossible& e) {
            r.text = "Impossible: " + e.message;
        } catch (const Unimplemented& e) {
            r.text = "Unimplemented: " + e.message;
        } catch (const StackExhausted&) {
            r.text = "StackExhausted";
        }
        r.diag = diag.str();
        return 0;
    });
    return r;
}

inline GenRun genTree(const TermP& tree, const std::optional<TermP>& library = std::nullopt) {
    return runGen([&](ConstraintCounters& c, std::ostream& diag) {
        return gen_decs(tree, library, getImports(*tree), envNul(), c, diag);
    });
}

// The environment of the whole program, the initial environment being ENVNUL.
inline std::string genProgram(const std::vector<std::string>& files) { return genTree(parseTexts(files)).text; }

// The environments of the declarations of the last file, split as the walk
// joined them (the file's number of declarations tells where to stop).
inline std::vector<std::string> genDecls(const std::vector<std::string>& files) {
    TermP tree = parseTexts(files);
    std::vector<std::string> out;
    if (!tree) return out;
    const Term& file = *tree->children.back();
    runWithLargeStack([&] {
        ConstraintCounters c;
        std::ostringstream diag;
        try {
            EnvP e = gen_decs(tree, std::nullopt, getImports(*tree), envNul(), c, diag);
            const auto& files = std::get<EnvApp>(e->v).second;
            EnvP last = files;
            while (std::holds_alternative<EnvApp>(last->v)) last = std::get<EnvApp>(last->v).second;
            EnvP d = std::get<EnvFil>(last->v).env;
            for (size_t i = 1; i < file.children.size(); ++i) {
                const auto& a = std::get<EnvApp>(d->v);
                out.push_back(shape(*a.first));
                d = a.second;
            }
            out.push_back(shape(*d));
        } catch (const Impossible& e) {
            out.push_back("Impossible: " + e.message);
        }
        return 0;
    });
    return out;
}

// The environment of the last declaration of one file.
inline std::string genLast(const std::string& text) {
    std::vector<std::string> ds = genDecls({text});
    return ds.empty() ? "" : ds.back();
}

// A node of the parsed text, reached by child positions from the first
// declaration of the file.
inline const Term& nodeAt(const TermP& tree, const std::vector<size_t>& path) {
    const Term* t = tree->children[0]->children[0].get();
    for (size_t i : path) t = t->children.at(i).get();
    return *t;
}

// One generator on a node of the text, counters from 1: "env : variable".
inline std::string genNode(const std::string& text, const std::vector<size_t>& path, Generator gen) {
    TermP tree = parseTexts({text});
    if (!tree) return "";
    const Term& n = nodeAt(tree, path);
    std::string var;
    GenRun r = runGen([&](ConstraintCounters& c, std::ostream& diag) {
        GenContext ctx{c, diag};
        GenResult g = gen(n, ctx);
        var = std::to_string(g.var);
        return g.env;
    });
    return var.empty() ? r.text : r.text + " : " + var;
}

// The expression of "let x = E ;;", the pattern of "let P = 1 ;;", the type
// of "constant c : T ;;".
inline std::string genExp(const std::string& e) { return genNode("let x = " + e + " ;;", {0, 2}, gen_exp); }
inline std::string genPat(const std::string& p) { return genNode("let " + p + " = 1 ;;", {0, 0}, gen_pat); }
inline std::string genType(const std::string& t) { return genNode("constant c : " + t + " ;;", {2}, gen_type); }

}  // namespace qx::test
