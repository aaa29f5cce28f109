// Build-time generator of parser tables: reads the LALR(1) automaton that
// Bison reports as XML for a grammar-only Bison file (src/parser/grammar.y,
// src/zarvo/ascii/term_grammar.y), the grammar file itself (rule captures
// and the nonterminal order) and the terminal list, and writes the tables as
// C++ data.
//
//   lrgen [OPTION...] AUTOMATON.xml GRAMMAR.y TERMINALS.def OUT.cpp
//
// Options (defaults: the specification grammar):
//   --namespace=NS   namespace of the tables (qx::lr)
//   --header=H       header declaring them, included by the output
//                    (parser/lr_tables.h)
//   --start=SYMBOL   the start nonterminal (file)
//   --valued=A,B,..  terminals whose tokens carry a value
//
// The automaton is taken as Bison built it (every lookahead explicit), with
// two changes: the state that Bison adds after shifting the end marker is
// dropped, its shift becoming the accept action, and each state gets the
// default action of our own policy (the one rule that all its reductions use,
// else error).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void die(const std::string& m) {
    std::cerr << "lrgen: " << m << "\n";
    std::exit(1);
}

// ---- A minimal XML reader: elements, attributes, text; no DTD, no CDATA.
struct Node {
    std::string name;
    std::map<std::string, std::string> attrs;
    std::vector<std::unique_ptr<Node>> kids;
    std::string text;
    const std::string& attr(const std::string& k) const {
        auto it = attrs.find(k);
        if (it == attrs.end()) die("element <" + name + "> lacks attribute " + k);
        return it->second;
    }
    bool has(const std::string& k) const { return attrs.count(k) != 0; }
    const Node* child(const std::string& n) const {
        for (auto& k : kids)
            if (k->name == n) return k.get();
        return nullptr;
    }
    std::vector<const Node*> all(const std::string& n) const {
        std::vector<const Node*> r;
        for (auto& k : kids)
            if (k->name == n) r.push_back(k.get());
        return r;
    }
};

std::string unescape(const std::string& s) {
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') { r += s[i]; continue; }
        size_t e = s.find(';', i);
        if (e == std::string::npos) die("bad entity");
        std::string ent = s.substr(i + 1, e - i - 1);
        if (ent == "lt") r += '<';
        else if (ent == "gt") r += '>';
        else if (ent == "amp") r += '&';
        else if (ent == "quot") r += '"';
        else if (ent == "apos") r += '\'';
        else die("unknown entity &" + ent + ";");
        i = e;
    }
    return r;
}

std::unique_ptr<Node> parseXml(const std::string& s) {
    auto root = std::make_unique<Node>();
    root->name = "#root";
    std::vector<Node*> open{root.get()};
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] != '<') {
            size_t e = s.find('<', i);
            if (e == std::string::npos) e = s.size();
            open.back()->text += unescape(s.substr(i, e - i));
            i = e;
            continue;
        }
        if (s.compare(i, 4, "<!--") == 0) {
            size_t e = s.find("-->", i);
            if (e == std::string::npos) die("unclosed comment");
            i = e + 3;
            continue;
        }
        if (s.compare(i, 2, "<?") == 0 || s.compare(i, 2, "<!") == 0) {
            size_t e = s.find('>', i);
            if (e == std::string::npos) die("unclosed declaration");
            i = e + 1;
            continue;
        }
        size_t e = s.find('>', i);
        if (e == std::string::npos) die("unclosed tag");
        std::string tag = s.substr(i + 1, e - i - 1);
        i = e + 1;
        if (!tag.empty() && tag[0] == '/') {
            if (open.size() < 2 || open.back()->name != tag.substr(1)) die("mismatched </" + tag + ">");
            open.pop_back();
            continue;
        }
        bool selfClosing = !tag.empty() && tag.back() == '/';
        if (selfClosing) tag.pop_back();
        auto n = std::make_unique<Node>();
        size_t p = 0;
        while (p < tag.size() && !isspace((unsigned char)tag[p])) ++p;
        n->name = tag.substr(0, p);
        while (p < tag.size()) {
            while (p < tag.size() && isspace((unsigned char)tag[p])) ++p;
            if (p >= tag.size()) break;
            size_t eq = tag.find('=', p);
            if (eq == std::string::npos) die("bad attribute in <" + n->name + ">");
            std::string key = tag.substr(p, eq - p);
            char q = tag[eq + 1];
            size_t close = tag.find(q, eq + 2);
            if (close == std::string::npos) die("bad attribute value");
            n->attrs[key] = unescape(tag.substr(eq + 2, close - eq - 2));
            p = close + 1;
        }
        Node* raw = n.get();
        open.back()->kids.push_back(std::move(n));
        if (!selfClosing) open.push_back(raw);
    }
    if (open.size() != 1) die("unclosed elements at end of document");
    return root;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) die("cannot read " + path);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> r;
    std::string w;
    while (in >> w) r.push_back(w);
    return r;
}

// ---- The grammar file: rules with their captures, nonterminal order.
enum CellBits { kFileName = 1, kFixity = 2, kInfixError = 4 };
enum RuleKind { kOwn = 0, kEmpty = 1, kPass = 2 };

struct RuleDef {
    std::string lhs;
    std::vector<std::string> rhs;
    int kind = kOwn;
    int passPos = 0;
    int cells = 0;
    std::vector<int> masks;  // per RHS position: 1 value, 2 left, 4 right
};

struct Grammar {
    std::vector<std::string> nonterminals;
    std::vector<RuleDef> rules;
};

Grammar readGrammar(const std::string& text) {
    Grammar g;
    std::istringstream in(text);
    std::string line;
    bool inRules = false;
    while (std::getline(in, line)) {
        std::string t = trim(line);
        if (t == "%%") {
            inRules = !inRules;
            continue;
        }
        if (!inRules) {
            if (t.rfind("%nterm", 0) == 0)
                for (auto& w : words(t.substr(6))) g.nonterminals.push_back(w);
            continue;
        }
        if (t.empty()) continue;
        size_t colon = t.find(':'), semi = t.find(';'), com = t.find("/*"), at = t.find('@');
        if (colon == std::string::npos || semi == std::string::npos || com == std::string::npos ||
            at == std::string::npos || !(colon < semi && semi < com && com < at))
            die("rule line not understood: " + t);
        RuleDef r;
        r.lhs = trim(t.substr(0, colon));
        for (auto& w : words(t.substr(colon + 1, semi - colon - 1)))
            if (w != "%empty") r.rhs.push_back(w);
        int number = std::atoi(t.substr(com + 2, at - com - 2).c_str());
        if (number != int(g.rules.size())) die("rule numbered " + std::to_string(number) + " out of order");
        size_t end = t.find("*/", at);
        if (end == std::string::npos) die("unclosed capture comment");
        std::string caps = trim(t.substr(at + 1, end - at - 1));
        r.masks.assign(r.rhs.size(), 0);
        std::vector<std::string> groups;
        if (!caps.empty()) {
            std::string cur;
            for (char c : caps) {
                if (c == ';') { groups.push_back(trim(cur)); cur.clear(); }
                else cur += c;
            }
            groups.push_back(trim(cur));
        }
        for (auto& gr : groups) {
            auto ws = words(gr);
            if (ws.empty()) die("empty capture group in rule " + std::to_string(number));
            if (ws[0] == "nothing") {
                if (!r.rhs.empty()) die("non-empty rule captures nothing: " + std::to_string(number));
                r.kind = kEmpty;
            } else if (ws[0] == "pass") {
                r.kind = kPass;
                r.passPos = std::atoi(ws.at(1).c_str());
            } else if (ws[0] == "currentFileName") r.cells |= kFileName;
            else if (ws[0] == "fixityScopes") r.cells |= kFixity;
            else if (ws[0] == "infixErrorCell") r.cells |= kInfixError;
            else {
                int pos = std::atoi(ws[0].c_str());
                if (pos < 1 || pos > int(r.rhs.size()) || ws.size() < 3 || ws[1] != r.rhs[size_t(pos - 1)])
                    die("capture group '" + gr + "' does not fit rule " + std::to_string(number));
                int order = 0;
                for (size_t k = 2; k < ws.size(); ++k) {
                    int bit = ws[k] == "value" ? 1 : ws[k] == "left" ? 2 : ws[k] == "right" ? 4 : 0;
                    if (!bit || bit <= order) die("bad capture '" + gr + "' in rule " + std::to_string(number));
                    order = bit;
                    r.masks[size_t(pos - 1)] |= bit;
                }
            }
        }
        g.rules.push_back(std::move(r));
    }
    return g;
}

// ---- Terminals: TERMINAL(n, id, "name").
std::map<std::string, int> readTerminals(const std::string& text, int& count) {
    std::map<std::string, int> r;
    std::istringstream in(text);
    std::string line;
    count = 0;
    while (std::getline(in, line)) {
        if (line.rfind("TERMINAL(", 0) != 0) continue;
        size_t q1 = line.find('"'), q2 = line.rfind('"');
        int n = std::atoi(line.c_str() + 9);
        if (n != count) die("terminals out of order");
        r[line.substr(q1 + 1, q2 - q1 - 1)] = n;
        ++count;
    }
    return r;
}

// Position check marker for unvalued terminals (not examined at reduction).
const int kNoCheck = -2;

// What differs between the grammars.
struct Options {
    std::string ns = "qx::lr";
    std::string header = "parser/lr_tables.h";
    std::string start = "file";
    // Terminals that carry a value (their semval tag is 100 + terminal).
    std::set<std::string> valued = {"ID", "NUM", "TYPEVAR", "INT", "REAL", "ATOM", "ATOMS", "STRING"};
};

// Reads the leading options; the positional arguments are left in args.
Options readOptions(std::vector<std::string>& args) {
    Options o;
    size_t i = 0;
    for (; i < args.size() && args[i].rfind("--", 0) == 0; ++i) {
        const std::string& a = args[i];
        size_t eq = a.find('=');
        if (eq == std::string::npos) die("option without a value: " + a);
        std::string key = a.substr(2, eq - 2), value = a.substr(eq + 1);
        if (key == "namespace") o.ns = value;
        else if (key == "header") o.header = value;
        else if (key == "start") o.start = value;
        else if (key == "valued") {
            o.valued.clear();
            std::string cur;
            for (char c : value + ",") {
                if (c != ',') { cur += c; continue; }
                if (!cur.empty()) o.valued.insert(cur);
                cur.clear();
            }
        } else die("unknown option " + a);
    }
    args.erase(args.begin(), args.begin() + long(i));
    return o;
}

enum ActKind { kShift = 0, kReduce = 1, kAccept = 2, kError = 3 };
struct Act {
    int kind = kError;
    int arg = 0;
    bool operator==(const Act& o) const { return kind == o.kind && arg == o.arg; }
    bool operator<(const Act& o) const { return kind != o.kind ? kind < o.kind : arg < o.arg; }
    unsigned bits() const { return unsigned(kind) << 14 | unsigned(arg); }
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const Options opt = readOptions(args);
    if (args.size() != 4) die("usage: lrgen [OPTION...] AUTOMATON.xml GRAMMAR.y TERMINALS.def OUT.cpp");
    auto doc = parseXml(readFile(args[0]));
    Grammar gram = readGrammar(readFile(args[1]));
    int termCount = 0;
    auto termNum = readTerminals(readFile(args[2]), termCount);
    std::map<std::string, int> ntNum;
    for (size_t i = 0; i < gram.nonterminals.size(); ++i) ntNum[gram.nonterminals[i]] = int(i);
    const int ntCount = int(gram.nonterminals.size());
    const int ruleCount = int(gram.rules.size());

    const Node* report = doc->child("bison-xml-report");
    if (!report) die("not a Bison XML report");
    const Node* xgram = report->child("grammar");
    const Node* xrules = xgram ? xgram->child("rules") : nullptr;
    const Node* xauto = report->child("automaton");
    if (!xrules || !xauto) die("report lacks grammar or automaton");

    // Bison rule r+1 must be our rule r.
    auto xr = xrules->all("rule");
    if (int(xr.size()) != ruleCount + 1) die("rule count differs from the grammar file");
    for (int r = 0; r < ruleCount; ++r) {
        const Node* x = xr[size_t(r + 1)];
        if (std::atoi(x->attr("number").c_str()) != r + 1) die("unexpected rule numbering");
        std::vector<std::string> rhs;
        for (auto* s : x->child("rhs")->all("symbol")) rhs.push_back(trim(s->text));
        if (trim(x->child("lhs")->text) != gram.rules[size_t(r)].lhs || rhs != gram.rules[size_t(r)].rhs)
            die("rule " + std::to_string(r) + " differs between report and grammar file");
    }
    for (auto& r : gram.rules) {
        if (!ntNum.count(r.lhs)) die("undeclared nonterminal " + r.lhs);
        for (auto& s : r.rhs)
            if (!ntNum.count(s) && !termNum.count(s)) die("unknown symbol " + s);
    }

    // States as Bison numbers them.
    struct XState {
        std::map<int, Act> acts;            // by terminal
        std::map<int, int> gotos;           // by nonterminal
        std::set<int> reduceRules;          // enabled reductions
        bool acceptsDefault = false;
    };
    auto xs = xauto->all("state");
    std::vector<XState> bs(xs.size());
    struct Conflict { int state, terminal, rule; bool shift, byPrecedence; };
    std::vector<Conflict> conflicts;
    for (auto* st : xs) {
        int n = std::atoi(st->attr("number").c_str());
        if (n < 0 || size_t(n) >= bs.size()) die("state number out of range");
        XState& s = bs[size_t(n)];
        const Node* acts = st->child("actions");
        for (auto* t : acts->child("transitions")->all("transition")) {
            const std::string& sym = t->attr("symbol");
            int to = std::atoi(t->attr("state").c_str());
            if (t->attr("type") == "shift") {
                if (!termNum.count(sym)) die("shift on unknown terminal " + sym);
                s.acts[termNum[sym]] = {kShift, to};
            } else {
                if (!ntNum.count(sym)) die("goto on unknown nonterminal " + sym);
                s.gotos[ntNum[sym]] = to;
            }
        }
        std::map<std::pair<int, int>, Conflict> seen;
        for (auto* rd : acts->child("reductions")->all("reduction")) {
            const std::string& sym = rd->attr("symbol");
            const std::string& rule = rd->attr("rule");
            bool enabled = rd->attr("enabled") == "true";
            if (rule == "accept") {
                if (sym != "$default") die("accept on a lookahead");
                s.acceptsDefault = true;
                continue;
            }
            if (sym == "$default") die("Bison made a default reduction; lookaheads must stay explicit");
            int r = std::atoi(rule.c_str()) - 1;
            if (!termNum.count(sym)) die("reduction on unknown terminal " + sym);
            int t = termNum[sym];
            if (!enabled) {
                // Lost to a shift without a precedence decision (or recorded below).
                seen[{n, t}] = {n, t, r, true, false};
                continue;
            }
            if (s.acts.count(t)) die("reduce/shift pair left unresolved");
            s.acts[t] = {kReduce, r};
            s.reduceRules.insert(r);
        }
        if (const Node* sc = st->child("solved-conflicts"))
            for (auto* res : sc->all("resolution")) {
                int t = termNum.at(res->attr("symbol"));
                const std::string& type = res->attr("type");
                if (type != "shift" && type != "reduce") die("resolution of type " + type);
                seen[{n, t}] = {n, t, std::atoi(res->attr("rule").c_str()) - 1, type == "shift", true};
            }
        for (auto& [k, c] : seen) conflicts.push_back(c);
    }

    // The accepting state: goto(0, start); its shift on EOF leads to Bison's
    // final state, which goes away.
    if (!ntNum.count(opt.start)) die("no start nonterminal " + opt.start);
    int fileNt = ntNum.at(opt.start), eofT = termNum.at("EOF");
    if (!bs[0].gotos.count(fileNt)) die("no goto on " + opt.start + " from state 0");
    int acceptState = bs[0].gotos[fileNt];
    auto& acc = bs[size_t(acceptState)];
    if (acc.acts.size() != 1 || !acc.acts.count(eofT) || acc.acts[eofT].kind != kShift)
        die("unexpected shape of the accepting state");
    int finalState = acc.acts[eofT].arg;
    if (!bs[size_t(finalState)].acceptsDefault) die("final state does not accept");
    acc.acts[eofT] = {kAccept, 0};
    auto renum = [&](int s) {
        if (s == finalState) die("reference to the final state");
        return s > finalState ? s - 1 : s;
    };
    const int stateCount = int(bs.size()) - 1;

    // Rows with our default policy.
    struct Row { std::vector<std::pair<int, Act>> pairs; };
    std::vector<Row> rows(static_cast<size_t>(stateCount));
    std::vector<Act> defaults(static_cast<size_t>(stateCount));
    std::vector<std::vector<std::pair<int, int>>> gotos(static_cast<size_t>(stateCount));
    for (int b = 0; b < int(bs.size()); ++b) {
        if (b == finalState) continue;
        int s = renum(b);
        XState& x = bs[size_t(b)];
        Act def;
        if (x.reduceRules.size() == 1) def = {kReduce, *x.reduceRules.begin()};
        for (auto& [t, a] : x.acts) {
            Act v = a;
            if (v.kind == kShift) v.arg = renum(v.arg);
            if (v == def) continue;
            rows[size_t(s)].pairs.push_back({t, v});
        }
        defaults[size_t(s)] = def;
        for (auto& [nt, to] : x.gotos) gotos[size_t(s)].push_back({nt, renum(to)});
    }
    for (auto& c : conflicts) c.state = renum(c.state);
    std::sort(conflicts.begin(), conflicts.end(), [](const Conflict& a, const Conflict& b) {
        return a.state != b.state ? a.state < b.state : a.terminal < b.terminal;
    });

    // Distinct rows (pairs with their default), numbered in order of first use.
    using RowKey = std::pair<std::vector<std::pair<int, Act>>, Act>;
    std::map<RowKey, int> rowIndex;
    std::vector<int> stateRow(static_cast<size_t>(stateCount));
    std::vector<const std::vector<std::pair<int, Act>>*> distinct;
    for (int s = 0; s < stateCount; ++s) {
        RowKey key{rows[size_t(s)].pairs, defaults[size_t(s)]};
        auto it = rowIndex.find(key);
        if (it == rowIndex.end()) {
            it = rowIndex.emplace(key, int(distinct.size())).first;
            distinct.push_back(&it->first.first);
        }
        stateRow[size_t(s)] = it->second;
    }

    // Nullable nonterminals.
    std::vector<bool> nullable(size_t(ntCount), false);
    for (bool changed = true; changed;) {
        changed = false;
        for (auto& r : gram.rules) {
            int l = ntNum[r.lhs];
            if (nullable[size_t(l)]) continue;
            bool all = true;
            for (auto& s : r.rhs)
                if (!ntNum.count(s) || !nullable[size_t(ntNum[s])]) { all = false; break; }
            if (all) { nullable[size_t(l)] = true; changed = true; }
        }
    }

    // ---- Output.
    std::ostringstream o;
    std::string grammarName = args[1].substr(args[1].find_last_of('/') + 1);
    o << "// Generated by tools/lrgen from " << grammarName << "; do not edit.\n"
      << "#include \"" << opt.header << "\"\n\nnamespace " << opt.ns << " {\n\n";
    o << "static_assert(kStateCount == " << stateCount << " && kRuleCount == " << ruleCount
      << " && kNonterminalCount == " << ntCount << " && kTerminalCount == " << termCount << ");\n\n";
    auto act = [](const Act& a) { return "LrAction{" + std::to_string(a.bits()) + "u}"; };

    o << "const ActionPair kActionPairs[] = {\n";
    std::vector<int> rowStart;
    int pairTotal = 0;
    for (auto* r : distinct) {
        rowStart.push_back(pairTotal);
        for (auto& [t, a] : *r) {
            o << "  {" << t << ", " << act(a) << "},\n";
            ++pairTotal;
        }
    }
    if (pairTotal == 0) o << "  {0, LrAction{}},\n";
    o << "};\n\nconst ActionRow kRows[] = {\n";
    std::vector<Act> rowDefault(distinct.size());
    for (int s = 0; s < stateCount; ++s) rowDefault[size_t(stateRow[size_t(s)])] = defaults[size_t(s)];
    for (size_t i = 0; i < distinct.size(); ++i)
        o << "  {kActionPairs + " << rowStart[i] << ", " << distinct[i]->size() << ", " << act(rowDefault[i])
          << "},\n";
    o << "};\nconst int kRowCount = " << distinct.size() << ";\n\n";
    o << "const uint16_t kStateRows[kStateCount] = {\n";
    for (int s = 0; s < stateCount; ++s) o << "  " << stateRow[size_t(s)] << ",\n";
    o << "};\n\nconst GotoPair kGotoPairs[] = {\n";
    std::vector<int> gotoStart;
    int gotoTotal = 0;
    for (int s = 0; s < stateCount; ++s) {
        gotoStart.push_back(gotoTotal);
        for (auto& [nt, to] : gotos[size_t(s)]) {
            o << "  {" << nt << ", " << to << "},\n";
            ++gotoTotal;
        }
    }
    o << "};\n\nconst GotoList kGotoLists[kStateCount] = {\n";
    for (int s = 0; s < stateCount; ++s)
        o << "  {kGotoPairs + " << gotoStart[size_t(s)] << ", " << gotos[size_t(s)].size() << "},\n";
    o << "};\n\n";

    // Dense forms of the same tables, for the driver's constant-time lookups.
    o << "const uint16_t kDenseActions[kStateCount * kTerminalCount] = {\n";
    for (int s = 0; s < stateCount; ++s) {
        o << " ";
        std::map<int, Act> m(rows[size_t(s)].pairs.begin(), rows[size_t(s)].pairs.end());
        for (int t = 0; t < termCount; ++t) {
            auto it = m.find(t);
            o << " " << (it == m.end() ? defaults[size_t(s)] : it->second).bits() << ",";
        }
        o << "\n";
    }
    o << "};\n\nconst int16_t kDenseGotos[kStateCount * kNonterminalCount] = {\n";
    for (int s = 0; s < stateCount; ++s) {
        o << " ";
        std::map<int, int> m(gotos[size_t(s)].begin(), gotos[size_t(s)].end());
        for (int n = 0; n < ntCount; ++n) {
            auto it = m.find(n);
            o << " " << (it == m.end() ? -1 : it->second) << ",";
        }
        o << "\n";
    }
    o << "};\n\n";

    // Rules: left-hand side, length, value shape, cells, checks and captures.
    o << "const int16_t kRhsTags[] = {\n";
    std::vector<int> rhsStart;
    int rhsTotal = 0;
    for (auto& r : gram.rules) {
        rhsStart.push_back(rhsTotal);
        o << " ";
        for (size_t i = 0; i < r.rhs.size(); ++i) {
            const std::string& s = r.rhs[i];
            int tag = ntNum.count(s) ? ntNum[s] : opt.valued.count(s) ? 100 + termNum[s] : kNoCheck;
            o << " " << tag << ",";
            ++rhsTotal;
        }
        o << "  // " << r.lhs << "\n";
    }
    o << "  0};\n\nconst uint8_t kCaptureMasks[] = {\n";
    for (auto& r : gram.rules) {
        o << " ";
        for (int m : r.masks) o << " " << m << ",";
        o << "\n";
    }
    o << "  0};\n\nconst RuleInfo kRules[kRuleCount] = {\n";
    for (int i = 0; i < ruleCount; ++i) {
        auto& r = gram.rules[size_t(i)];
        int last = 0;
        for (size_t k = 0; k < r.masks.size(); ++k)
            if (r.masks[k]) last = int(k) + 1;
        o << "  {" << ntNum[r.lhs] << ", " << r.rhs.size() << ", " << r.kind << ", " << r.passPos << ", "
          << r.cells << ", " << last << ", kRhsTags + " << rhsStart[size_t(i)] << ", kCaptureMasks + "
          << rhsStart[size_t(i)] << "},  // " << i << " " << r.lhs << "\n";
    }
    o << "};\n\nconst Conflict kConflicts[] = {\n";
    for (auto& c : conflicts)
        o << "  {" << c.state << ", " << c.terminal << ", " << c.rule << ", " << (c.shift ? "true" : "false")
          << ", " << (c.byPrecedence ? "true" : "false") << "},\n";
    if (conflicts.empty()) o << "  {0, 0, 0, false, false},\n";
    o << "};\nconst int kConflictCount = " << conflicts.size() << ";\n\n";
    o << "const bool kNullable[kNonterminalCount] = {";
    for (int n = 0; n < ntCount; ++n) o << (n ? ", " : "") << (nullable[size_t(n)] ? "true" : "false");
    o << "};\n\nconst char* const kNonterminalNames[kNonterminalCount] = {";
    for (int n = 0; n < ntCount; ++n) o << (n ? ", " : "") << "\"" << gram.nonterminals[size_t(n)] << "\"";
    o << "};\n\n}  // namespace " << opt.ns << "\n";

    std::string outPath = args[3], tmp = outPath + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary);
        out << o.str();
        if (!out) die("cannot write " + tmp);
    }
    if (std::rename(tmp.c_str(), outPath.c_str()) != 0) die("cannot rename onto " + outPath);
    return 0;
}
