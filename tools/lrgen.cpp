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
//
// main reads the inputs (readReport: the XML report, read with expat; the
// grammar file; the terminal list), transforms the automaton into our tables
// (transform) and writes them out (emit).
#include <expat.h>

#include <algorithm>
#include <climits>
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

// ---- The XML report as a tree of elements (attributes, text), read with
// expat.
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

// The elements open while expat reads, innermost last.
struct XmlBuild {
    std::vector<Node*> open;
};

void XMLCALL startElement(void* data, const XML_Char* name, const XML_Char** attrs) {
    auto& b = *static_cast<XmlBuild*>(data);
    auto n = std::make_unique<Node>();
    n->name = name;
    for (size_t i = 0; attrs[i]; i += 2) n->attrs[attrs[i]] = attrs[i + 1];
    Node* raw = n.get();
    b.open.back()->kids.push_back(std::move(n));
    b.open.push_back(raw);
}

void XMLCALL endElement(void* data, const XML_Char*) { static_cast<XmlBuild*>(data)->open.pop_back(); }

void XMLCALL characters(void* data, const XML_Char* s, int len) {
    static_cast<XmlBuild*>(data)->open.back()->text.append(s, size_t(len));
}

// The document under a root node named "#root".
std::unique_ptr<Node> parseXml(const std::string& s, const std::string& path) {
    if (s.size() > size_t(INT_MAX)) die(path + " is too large");
    auto root = std::make_unique<Node>();
    root->name = "#root";
    XmlBuild build{{root.get()}};
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(
        XML_ParserCreate(nullptr), &XML_ParserFree);
    if (!parser) die("cannot make an XML parser");
    XML_SetUserData(parser.get(), &build);
    XML_SetElementHandler(parser.get(), startElement, endElement);
    XML_SetCharacterDataHandler(parser.get(), characters);
    if (XML_Parse(parser.get(), s.data(), int(s.size()), XML_TRUE) == XML_STATUS_ERROR)
        die(path + ":" + std::to_string(XML_GetCurrentLineNumber(parser.get())) + ": " +
            XML_ErrorString(XML_GetErrorCode(parser.get())));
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

// The symbols of the grammar by name: terminal and nonterminal numbers.
struct Symbols {
    std::map<std::string, int> terminals;
    int terminalCount = 0;
    std::map<std::string, int> nonterminals;
    int nonterminal(const std::string& name) const { return nonterminals.at(name); }
    int terminal(const std::string& name) const { return terminals.at(name); }
};

// ---- Reading: the automaton as Bison numbers its states.
struct XState {
    std::map<int, Act> acts;    // by terminal
    std::map<int, int> gotos;   // by nonterminal
    std::set<int> reduceRules;  // enabled reductions
    bool acceptsDefault = false;
};
struct Conflict {
    int state, terminal, rule;
    bool shift, byPrecedence;
};
struct Automaton {
    std::vector<XState> states;
    std::vector<Conflict> conflicts;
};

// Bison rule r+1 must be our rule r, and every symbol must be declared.
void checkRules(const Node& xrules, const Grammar& gram, const Symbols& sym) {
    const int ruleCount = int(gram.rules.size());
    auto xr = xrules.all("rule");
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
        if (!sym.nonterminals.count(r.lhs)) die("undeclared nonterminal " + r.lhs);
        for (auto& s : r.rhs)
            if (!sym.nonterminals.count(s) && !sym.terminals.count(s)) die("unknown symbol " + s);
    }
}

// The shifts and gotos of one state.
void readTransitions(const Node& acts, const Symbols& sym, XState& s) {
    for (auto* t : acts.child("transitions")->all("transition")) {
        const std::string& name = t->attr("symbol");
        int to = std::atoi(t->attr("state").c_str());
        if (t->attr("type") == "shift") {
            if (!sym.terminals.count(name)) die("shift on unknown terminal " + name);
            s.acts[sym.terminal(name)] = {kShift, to};
        } else {
            if (!sym.nonterminals.count(name)) die("goto on unknown nonterminal " + name);
            s.gotos[sym.nonterminal(name)] = to;
        }
    }
}

// The reductions of state n, and the conflicts Bison resolved in it.
void readReductions(const Node& st, int n, const Symbols& sym, XState& s, std::vector<Conflict>& conflicts) {
    std::map<std::pair<int, int>, Conflict> seen;
    for (auto* rd : st.child("actions")->child("reductions")->all("reduction")) {
        const std::string& name = rd->attr("symbol");
        const std::string& rule = rd->attr("rule");
        bool enabled = rd->attr("enabled") == "true";
        if (rule == "accept") {
            if (name != "$default") die("accept on a lookahead");
            s.acceptsDefault = true;
            continue;
        }
        if (name == "$default") die("Bison made a default reduction; lookaheads must stay explicit");
        int r = std::atoi(rule.c_str()) - 1;
        if (!sym.terminals.count(name)) die("reduction on unknown terminal " + name);
        int t = sym.terminal(name);
        if (!enabled) {
            // Lost to a shift without a precedence decision (or recorded below).
            seen[{n, t}] = {n, t, r, true, false};
            continue;
        }
        if (s.acts.count(t)) die("reduce/shift pair left unresolved");
        s.acts[t] = {kReduce, r};
        s.reduceRules.insert(r);
    }
    if (const Node* sc = st.child("solved-conflicts"))
        for (auto* res : sc->all("resolution")) {
            int t = sym.terminal(res->attr("symbol"));
            const std::string& type = res->attr("type");
            if (type != "shift" && type != "reduce") die("resolution of type " + type);
            seen[{n, t}] = {n, t, std::atoi(res->attr("rule").c_str()) - 1, type == "shift", true};
        }
    for (auto& [k, c] : seen) conflicts.push_back(c);
}

Automaton readReport(const Node& doc, const Grammar& gram, const Symbols& sym) {
    const Node* report = doc.child("bison-xml-report");
    if (!report) die("not a Bison XML report");
    const Node* xgram = report->child("grammar");
    const Node* xrules = xgram ? xgram->child("rules") : nullptr;
    const Node* xauto = report->child("automaton");
    if (!xrules || !xauto) die("report lacks grammar or automaton");
    checkRules(*xrules, gram, sym);
    auto xs = xauto->all("state");
    Automaton a;
    a.states.resize(xs.size());
    for (auto* st : xs) {
        int n = std::atoi(st->attr("number").c_str());
        if (n < 0 || size_t(n) >= a.states.size()) die("state number out of range");
        XState& s = a.states[size_t(n)];
        readTransitions(*st->child("actions"), sym, s);
        readReductions(*st, n, sym, s, a.conflicts);
    }
    return a;
}

// ---- Transforming: our states, rows and defaults.
using Pairs = std::vector<std::pair<int, Act>>;
struct Tables {
    int stateCount = 0;
    std::vector<Pairs> rows;  // per state: the actions that differ from its default
    std::vector<Act> defaults;
    std::vector<std::vector<std::pair<int, int>>> gotos;
    std::vector<Conflict> conflicts;
    // Distinct rows (pairs with their default), numbered in order of first use.
    std::vector<std::pair<Pairs, Act>> distinct;
    std::vector<int> stateRow;
    std::vector<bool> nullable;
};

// The accepting state: goto(0, start); its shift on EOF leads to Bison's
// final state, which goes away, the shift becoming the accept action.
// Returns the final state's number.
int dropFinalState(Automaton& a, const Symbols& sym, const Options& opt) {
    auto& bs = a.states;
    if (!sym.nonterminals.count(opt.start)) die("no start nonterminal " + opt.start);
    int fileNt = sym.nonterminal(opt.start), eofT = sym.terminal("EOF");
    if (!bs[0].gotos.count(fileNt)) die("no goto on " + opt.start + " from state 0");
    int acceptState = bs[0].gotos[fileNt];
    auto& acc = bs[size_t(acceptState)];
    if (acc.acts.size() != 1 || !acc.acts.count(eofT) || acc.acts[eofT].kind != kShift)
        die("unexpected shape of the accepting state");
    int finalState = acc.acts[eofT].arg;
    if (!bs[size_t(finalState)].acceptsDefault) die("final state does not accept");
    acc.acts[eofT] = {kAccept, 0};
    return finalState;
}

// Rows with our default policy, in our state numbers.
void buildRows(const Automaton& a, int finalState, Tables& t) {
    auto renum = [&](int s) {
        if (s == finalState) die("reference to the final state");
        return s > finalState ? s - 1 : s;
    };
    t.stateCount = int(a.states.size()) - 1;
    t.rows.resize(size_t(t.stateCount));
    t.defaults.resize(size_t(t.stateCount));
    t.gotos.resize(size_t(t.stateCount));
    for (int b = 0; b < int(a.states.size()); ++b) {
        if (b == finalState) continue;
        int s = renum(b);
        const XState& x = a.states[size_t(b)];
        Act def;
        if (x.reduceRules.size() == 1) def = {kReduce, *x.reduceRules.begin()};
        for (auto& [term, act] : x.acts) {
            Act v = act;
            if (v.kind == kShift) v.arg = renum(v.arg);
            if (v == def) continue;
            t.rows[size_t(s)].push_back({term, v});
        }
        t.defaults[size_t(s)] = def;
        for (auto& [nt, to] : x.gotos) t.gotos[size_t(s)].push_back({nt, renum(to)});
    }
    t.conflicts = a.conflicts;
    for (auto& c : t.conflicts) c.state = renum(c.state);
    std::sort(t.conflicts.begin(), t.conflicts.end(), [](const Conflict& x, const Conflict& y) {
        return x.state != y.state ? x.state < y.state : x.terminal < y.terminal;
    });
}

void shareRows(Tables& t) {
    std::map<std::pair<Pairs, Act>, int> rowIndex;
    t.stateRow.resize(size_t(t.stateCount));
    for (int s = 0; s < t.stateCount; ++s) {
        std::pair<Pairs, Act> key{t.rows[size_t(s)], t.defaults[size_t(s)]};
        auto it = rowIndex.find(key);
        if (it == rowIndex.end()) {
            it = rowIndex.emplace(key, int(t.distinct.size())).first;
            t.distinct.push_back(key);
        }
        t.stateRow[size_t(s)] = it->second;
    }
}

std::vector<bool> nullableNonterminals(const Grammar& gram, const Symbols& sym) {
    std::vector<bool> nullable(gram.nonterminals.size(), false);
    for (bool changed = true; changed;) {
        changed = false;
        for (auto& r : gram.rules) {
            int l = sym.nonterminal(r.lhs);
            if (nullable[size_t(l)]) continue;
            bool all = true;
            for (auto& s : r.rhs)
                if (!sym.nonterminals.count(s) || !nullable[size_t(sym.nonterminal(s))]) {
                    all = false;
                    break;
                }
            if (all) {
                nullable[size_t(l)] = true;
                changed = true;
            }
        }
    }
    return nullable;
}

Tables transform(Automaton a, const Grammar& gram, const Symbols& sym, const Options& opt) {
    Tables t;
    const int finalState = dropFinalState(a, sym, opt);
    buildRows(a, finalState, t);
    shareRows(t);
    t.nullable = nullableNonterminals(gram, sym);
    return t;
}

// ---- Emitting: the tables as C++ data.
std::string act(const Act& a) { return "LrAction{" + std::to_string(a.bits()) + "u}"; }

// The sparse action rows and goto lists.
void emitSparse(std::ostream& o, const Tables& t) {
    o << "const ActionPair kActionPairs[] = {\n";
    std::vector<int> rowStart;
    int pairTotal = 0;
    for (auto& [pairs, def] : t.distinct) {
        rowStart.push_back(pairTotal);
        for (auto& [term, a] : pairs) {
            o << "  {" << term << ", " << act(a) << "},\n";
            ++pairTotal;
        }
    }
    if (pairTotal == 0) o << "  {0, LrAction{}},\n";
    o << "};\n\nconst ActionRow kRows[] = {\n";
    for (size_t i = 0; i < t.distinct.size(); ++i)
        o << "  {kActionPairs + " << rowStart[i] << ", " << t.distinct[i].first.size() << ", "
          << act(t.distinct[i].second) << "},\n";
    o << "};\nconst int kRowCount = " << t.distinct.size() << ";\n\n";
    o << "const uint16_t kStateRows[kStateCount] = {\n";
    for (int s = 0; s < t.stateCount; ++s) o << "  " << t.stateRow[size_t(s)] << ",\n";
    o << "};\n\nconst GotoPair kGotoPairs[] = {\n";
    std::vector<int> gotoStart;
    int gotoTotal = 0;
    for (int s = 0; s < t.stateCount; ++s) {
        gotoStart.push_back(gotoTotal);
        for (auto& [nt, to] : t.gotos[size_t(s)]) {
            o << "  {" << nt << ", " << to << "},\n";
            ++gotoTotal;
        }
    }
    o << "};\n\nconst GotoList kGotoLists[kStateCount] = {\n";
    for (int s = 0; s < t.stateCount; ++s)
        o << "  {kGotoPairs + " << gotoStart[size_t(s)] << ", " << t.gotos[size_t(s)].size() << "},\n";
    o << "};\n\n";
}

// Dense forms of the same tables, for the driver's constant-time lookups.
void emitDense(std::ostream& o, const Tables& t, int termCount, int ntCount) {
    o << "const uint16_t kDenseActions[kStateCount * kTerminalCount] = {\n";
    for (int s = 0; s < t.stateCount; ++s) {
        o << " ";
        std::map<int, Act> m(t.rows[size_t(s)].begin(), t.rows[size_t(s)].end());
        for (int term = 0; term < termCount; ++term) {
            auto it = m.find(term);
            o << " " << (it == m.end() ? t.defaults[size_t(s)] : it->second).bits() << ",";
        }
        o << "\n";
    }
    o << "};\n\nconst int16_t kDenseGotos[kStateCount * kNonterminalCount] = {\n";
    for (int s = 0; s < t.stateCount; ++s) {
        o << " ";
        std::map<int, int> m(t.gotos[size_t(s)].begin(), t.gotos[size_t(s)].end());
        for (int n = 0; n < ntCount; ++n) {
            auto it = m.find(n);
            o << " " << (it == m.end() ? -1 : it->second) << ",";
        }
        o << "\n";
    }
    o << "};\n\n";
}

// Rules: left-hand side, length, value shape, cells, checks and captures.
void emitRules(std::ostream& o, const Grammar& gram, const Symbols& sym, const Options& opt) {
    o << "const int16_t kRhsTags[] = {\n";
    std::vector<int> rhsStart;
    int rhsTotal = 0;
    for (auto& r : gram.rules) {
        rhsStart.push_back(rhsTotal);
        o << " ";
        for (const std::string& s : r.rhs) {
            int tag = sym.nonterminals.count(s) ? sym.nonterminal(s)
                      : opt.valued.count(s)     ? 100 + sym.terminal(s)
                                                : kNoCheck;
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
    for (size_t i = 0; i < gram.rules.size(); ++i) {
        auto& r = gram.rules[i];
        int last = 0;
        for (size_t k = 0; k < r.masks.size(); ++k)
            if (r.masks[k]) last = int(k) + 1;
        o << "  {" << sym.nonterminal(r.lhs) << ", " << r.rhs.size() << ", " << r.kind << ", " << r.passPos
          << ", " << r.cells << ", " << last << ", kRhsTags + " << rhsStart[i] << ", kCaptureMasks + "
          << rhsStart[i] << "},  // " << i << " " << r.lhs << "\n";
    }
    o << "};\n\n";
}

// The resolved conflicts, the nullable nonterminals and their names.
void emitConflictsAndNames(std::ostream& o, const Tables& t, const Grammar& gram) {
    o << "const Conflict kConflicts[] = {\n";
    for (auto& c : t.conflicts)
        o << "  {" << c.state << ", " << c.terminal << ", " << c.rule << ", " << (c.shift ? "true" : "false")
          << ", " << (c.byPrecedence ? "true" : "false") << "},\n";
    if (t.conflicts.empty()) o << "  {0, 0, 0, false, false},\n";
    o << "};\nconst int kConflictCount = " << t.conflicts.size() << ";\n\n";
    const size_t ntCount = gram.nonterminals.size();
    o << "const bool kNullable[kNonterminalCount] = {";
    for (size_t n = 0; n < ntCount; ++n) o << (n ? ", " : "") << (t.nullable[n] ? "true" : "false");
    o << "};\n\nconst char* const kNonterminalNames[kNonterminalCount] = {";
    for (size_t n = 0; n < ntCount; ++n) o << (n ? ", " : "") << "\"" << gram.nonterminals[n] << "\"";
    o << "};\n\n";
}

std::string emit(const Tables& t, const Grammar& gram, const Symbols& sym, const Options& opt,
                 const std::string& grammarPath) {
    std::ostringstream o;
    const int ntCount = int(gram.nonterminals.size());
    std::string grammarName = grammarPath.substr(grammarPath.find_last_of('/') + 1);
    o << "// Generated by tools/lrgen from " << grammarName << "; do not edit.\n"
      << "#include \"" << opt.header << "\"\n\nnamespace " << opt.ns << " {\n\n";
    o << "static_assert(kStateCount == " << t.stateCount << " && kRuleCount == " << gram.rules.size()
      << " && kNonterminalCount == " << ntCount << " && kTerminalCount == " << sym.terminalCount << ");\n\n";
    emitSparse(o, t);
    emitDense(o, t, sym.terminalCount, ntCount);
    emitRules(o, gram, sym, opt);
    emitConflictsAndNames(o, t, gram);
    o << "}  // namespace " << opt.ns << "\n";
    return o.str();
}

// Written to PATH.tmp, then renamed onto PATH.
void writeFile(const std::string& path, const std::string& text) {
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary);
        out << text;
        if (!out) die("cannot write " + tmp);
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) die("cannot rename onto " + path);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const Options opt = readOptions(args);
    if (args.size() != 4) die("usage: lrgen [OPTION...] AUTOMATON.xml GRAMMAR.y TERMINALS.def OUT.cpp");
    auto doc = parseXml(readFile(args[0]), args[0]);
    const Grammar gram = readGrammar(readFile(args[1]));
    Symbols sym;
    sym.terminals = readTerminals(readFile(args[2]), sym.terminalCount);
    for (size_t i = 0; i < gram.nonterminals.size(); ++i) sym.nonterminals[gram.nonterminals[i]] = int(i);
    Automaton automaton = readReport(*doc, gram, sym);
    const Tables tables = transform(std::move(automaton), gram, sym, opt);
    writeFile(args[3], emit(tables, gram, sym, opt, args[1]));
    return 0;
}
