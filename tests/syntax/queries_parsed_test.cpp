// Identifier queries and free identifiers on trees that the real parser
// builds from specification files.
//
// Table fixtures: every tests/syntax/fixtures/NAME.expected is a script of
// lines, each either blank, a comment (#...), or
//   parse FILE...           parse these fixture files into the current tree
//   QUERY ARGS: RESULT      run a query on the current tree, compare RESULT
// Queries (PATH is / for the root, or /i/j/... 1-based child indexes):
//   imports                  getImports of the root: identifiers in order
//   select NAME...           getDecIdent of the root with that import list,
//                            shown as KIND[children] for kept inner nodes and
//                            KIND(names) for the declarations kept whole
//   vids PATH                getVIdentsTerm: identifiers in order
//   free PATH [bound ID...]  freeIdsTerm: ID@L.C,... per free identifier, the
//                            positions being those of its free occurrences
//   decs PATH [bound ID...]  freeIdsTerm of a declaration sequence made of
//                            the children of the file at PATH
//   after PATH [bound ID...] the bound set after the declaration at PATH
// A failing query shows as "error MESSAGE". A case is added by adding files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../common/parse_helpers.h"
#include "base/failures.h"
#include "syntax/free_ids.h"
#include "syntax/queries.h"
#include "syntax/term.h"

namespace fs = std::filesystem;
using namespace qx;

namespace {

const fs::path kFixtureDir = fs::path(QX_SOURCE_DIR) / "tests" / "syntax" / "fixtures";

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> w;
    for (std::string x; in >> x;) w.push_back(x);
    return w;
}

std::string joined(const std::vector<std::string>& w) {
    std::string s;
    for (const auto& x : w) s += (s.empty() ? "" : " ") + x;
    return s;
}

// The node at PATH: "/" is the root, "/i/j" the j-th child of its i-th child.
TermP at(TermP t, const std::string& path) {
    std::istringstream in(path);
    for (std::string step; std::getline(in, step, '/');)
        if (!step.empty()) t = t->children.at(std::stoul(step) - 1);
    return t;
}

// Where each identifier occurrence of a tree starts, by label.
std::map<int32_t, Position> occurrences(const Term& root) {
    std::map<int32_t, Position> pos;
    std::vector<const Term*> stack{&root};
    while (!stack.empty()) {
        const Term& t = *stack.back();
        stack.pop_back();
        if (t.kind == ID_VID && !t.regions.empty()) pos.emplace(t.label, t.regions.front().from);
        for (const auto& c : t.children) stack.push_back(c.get());
    }
    return pos;
}

std::string positionText(const Position& p) { return std::to_string(p.line) + "." + std::to_string(p.column); }

std::string mapText(const IdMap& m, const std::map<int32_t, Position>& pos) {
    std::vector<std::string> out;
    for (const auto& [id, labels] : m) {
        std::vector<Position> ps;
        std::string unknown;
        for (int32_t l : labels) {
            auto it = pos.find(l);
            if (it == pos.end())
                unknown += ",#" + std::to_string(l);
            else
                ps.push_back(it->second);
        }
        std::sort(ps.begin(), ps.end(), [](const Position& a, const Position& b) {
            return a.line != b.line ? a.line < b.line : a.column < b.column;
        });
        std::string e = id + "@";
        for (size_t i = 0; i < ps.size(); ++i) e += (i ? "," : "") + positionText(ps[i]);
        out.push_back(e + (ps.empty() && !unknown.empty() ? unknown.substr(1) : unknown));
    }
    return joined(out);
}

std::string setText(const VidSet& s) { return joined(std::vector<std::string>(s.begin(), s.end())); }

// The names by which a kept declaration was selected.
std::string decNames(const Term& d) {
    auto name = [&](size_t i) { return i < d.children.size() ? d.children[i]->value : std::string("?"); };
    switch (d.kind) {
        case DEC_CONS:
        case DEC_OCONS: return name(0);
        case DEC_TYCON: return name(1);
        case DEC_EQTYCON: return name(1) + "," + name(2);
        default: return "";
    }
}

// The text of a getDecIdent result r cut from the source node s. Inner nodes
// must keep every field of their source but the children, and declarations
// must be the source's own nodes; a breach shows as "<changed>".
std::string selectedText(const TermP& r, const TermP& s) {
    if (r->cls == Cls::DEC) return std::string(kindName(r->kind)) + "(" + decNames(*r) + ")" + (r == s ? "" : "<changed>");
    std::string out(kindName(r->kind));
    if (r->label != s->label || r->kind != s->kind || r->cls != s->cls || r->value != s->value ||
        r->regions != s->regions || r->parents != s->parents)
        out += "<changed>";
    out += "[";
    size_t j = 0;
    const TermList& src = s->children;
    for (size_t i = 0; i < r->children.size(); ++i) {
        const TermP& c = r->children[i];
        while (j < src.size() && src[j]->cls == Cls::DEC && src[j] != c) ++j;
        out += i ? " " : "";
        if (j == src.size()) return out + "<changed>]";
        out += selectedText(c, src[j++]);
    }
    return out + "]";
}

// The bound set named after "bound" in a query's arguments.
VidSet boundArg(const std::vector<std::string>& args, size_t from) {
    VidSet b;
    if (from < args.size() && args[from] == "bound")
        for (size_t i = from + 1; i < args.size(); ++i) b.insert(args[i]);
    return b;
}

std::string runQuery(const std::vector<std::string>& q, const TermP& root, const std::map<int32_t, Position>& pos) {
    const std::string& op = q.at(0);
    try {
        if (op == "imports") return joined(getImports(*root));
        if (op == "select") {
            std::optional<TermP> r = getDecIdent(root, std::vector<std::string>(q.begin() + 1, q.end()));
            return r ? selectedText(*r, root) : "nothing";
        }
        const TermP t = at(root, q.at(1));
        const VidSet bound = boundArg(q, 2);
        if (op == "vids") return setText(getVIdentsTerm(*t));
        if (op == "free") return mapText(freeIdsTerm(*t, bound), pos);
        if (op == "decs") return mapText(freeIdsTerm(*mk_term(PROG_P, 0, "", {}, {}, t->children), bound), pos);
        if (op == "after") return setText(freeIdsDec(bound, *t).second);
    } catch (const Impossible& e) {
        return "error " + e.message;
    }
    return "<unknown query " + op + ">";
}

std::string trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

std::vector<fs::path> scripts() {
    std::vector<fs::path> found;
    if (fs::is_directory(kFixtureDir))
        for (const auto& e : fs::directory_iterator(kFixtureDir))
            if (e.path().extension() == ".expected") found.push_back(e.path());
    std::sort(found.begin(), found.end());
    return found;
}

// The files are named relative to the fixture directory, so that no
// absolute path reaches a tree.
struct InFixtureDir {
    fs::path old = fs::current_path();
    InFixtureDir() { fs::current_path(kFixtureDir); }
    ~InFixtureDir() { fs::current_path(old); }
};

TEST(QueriesParsed, FixtureScripts) {
    const std::vector<fs::path> all = scripts();
    ASSERT_FALSE(all.empty()) << "no scripts in " << kFixtureDir;
    InFixtureDir here;
    for (const fs::path& script : all) {
        std::ifstream in(script);
        TermP tree;
        std::map<int32_t, Position> pos;
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            line = trimmed(line);
            if (line.empty() || line[0] == '#') continue;
            const std::string where = script.filename().string() + ":" + std::to_string(n);
            if (line.rfind("parse ", 0) == 0) {
                std::string console;
                tree = test::parseFiles(words(line.substr(6)), console);
                if (tree)
                    pos = occurrences(*tree);
                else
                    ADD_FAILURE() << where << ": " << console;
                continue;
            }
            const size_t colon = line.find(':');
            if (colon == std::string::npos || !tree) {
                ADD_FAILURE() << where << ": not a query after a parse: " << line;
                continue;
            }
            const std::vector<std::string> q = words(line.substr(0, colon));
            EXPECT_EQ(runQuery(q, tree, pos), trimmed(line.substr(colon + 1))) << where << ": " << line;
        }
    }
}

}  // namespace
