// A compact notation for the evaluator's tests, read and written:
//   12                 natural_number{n:12}
//   x                  variable{v:x}
//   op()  op(a; b)     an operator over plain subterms
//   op{k:v,k2:v2}(a)   with parameters
//   x,y.u  .u          a subterm binding x and y (or the empty name) over u
//   op@t(...)          an opid of kind t instead of OPID
#pragma once
#include <cctype>
#include <cstring>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "zarvo/eval/eval.h"
#include "zarvo/terms/term.h"

namespace qx::zarvo::testing {

// A recursive descent parser: term() and bterm() call each other and share the cursor i_ into s_.
// An object serves for one parse, since the cursor stays at the end. Every error leaves as a
// std::runtime_error giving the position and the whole text.
class Notation {
public:
    explicit Notation(std::string s) : s_(std::move(s)) {}

    zarvo_term parse() {
        zarvo_term t = term();
        skip();
        if (i_ != s_.size()) fail("trailing text");
        return t;
    }

private:
    [[noreturn]] void fail(const std::string& what) {
        throw std::runtime_error("notation: " + what + " at " + std::to_string(i_) + " in " + s_);
    }
    void skip() {
        while (i_ < s_.size() && s_[i_] == ' ') ++i_;
    }
    // Blanks are skipped even when the character does not match, so a failed call may move the
    // cursor, though never past anything but blanks.
    bool eat(char c) {
        skip();
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    static bool nameChar(char c) {
        // The cast matters because std::isalnum is undefined for negative values other than EOF,
        // which a signed char can hold.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '!' || c == '\'';
    }
    std::string name() {
        skip();
        size_t b = i_;
        while (i_ < s_.size() && nameChar(s_[i_])) ++i_;
        return s_.substr(b, i_ - b);
    }
    // Unlike name(), this takes blanks as part of the text. In "{a:b, c:d}" the second kind is
    // therefore " c", so parameters are written without spaces.
    std::string until(const char* stops) {
        size_t b = i_;
        while (i_ < s_.size() && !std::strchr(stops, s_[i_])) ++i_;
        return s_.substr(b, i_ - b);
    }

    zarvo_term term() {
        std::string n = name();
        if (n.empty()) fail("name expected");
        // Any name that starts with a digit is a complete number. Nothing after it is read here,
        // so "12(a)" fails later as trailing text.
        if (std::isdigit(static_cast<unsigned char>(n[0]))) return mk_zarvo_term("natural_number", {{"n", n}}, {});
        std::string kind = "OPID";
        if (eat('@')) kind = name();
        std::vector<zarvo_parameter> params;
        // Remembers that brackets were present even if they were empty: "x" is a variable, while
        // "x()" and "x{}" are operators named x.
        bool hasParams = false;
        if (eat('{')) {
            hasParams = true;
            if (!eat('}')) {
                do {
                    std::string k = until(":");
                    if (!eat(':')) fail("':' expected");
                    std::string v = until(",}");
                    params.push_back({k, v});
                } while (eat(','));
                if (!eat('}')) fail("'}' expected");
            }
        }
        std::vector<zarvo_bterm> bs;
        bool hasParens = false;
        if (eat('(')) {
            hasParens = true;
            if (!eat(')')) {
                do bs.push_back(bterm());
                while (eat(';'));
                if (!eat(')')) fail("')' expected");
            }
        }
        if (!hasParams && !hasParens && kind == "OPID") return mk_zarvo_variable_term(n);
        return mk_zarvo_term_op(zarvo_operator{std::move(params), zarvo_opid{kind, n}}, std::move(bs));
    }

    zarvo_bterm bterm() {
        skip();
        if (eat('.')) return {term(), {""}};
        // A binder list is names separated by commas and ended by '.'.
        size_t save = i_;
        // Whether names are binders is known only at the '.', so they are read on trial and the
        // cursor goes back if none comes. "x,y.u" binds x and y; "add(1; 2)" reads add, meets
        // neither '.' nor ',', and is read again as a term. An empty name can be bound only alone,
        // as in ".u".
        std::vector<std::string> vars;
        for (;;) {
            std::string n = name();
            if (n.empty()) break;
            vars.push_back(n);
            if (eat('.')) return {term(), vars};
            if (!eat(',')) break;
        }
        i_ = save;
        return plainBterm(term());
    }

    std::string s_;
    size_t i_ = 0;
};

inline zarvo_term T(const std::string& s) { return Notation(s).parse(); }

// Terms written back; nodes in `names` are written as the name given.
class Show {
public:
    // Keys are node addresses, so an equal term built separately is still written in full. The map
    // does not keep nodes alive; the caller must.
    std::map<const TermNode*, std::string> names;

    std::string operator()(const zarvo_term& t) const {
        std::string out;
        write(t, out);
        return out;
    }

private:
    void write(const zarvo_term& t, std::string& out) const {
        // Looked up before anything else and at every depth, so a named node is replaced wherever
        // it occurs and its subterms are not visited.
        if (auto it = names.find(t.node()); it != names.end()) {
            out += it->second;
            return;
        }
        const auto& ps = t.params();
        bool opid = t.opid().kind == "OPID";
        // The short form is used only for the exact shape that the notation reads from a number.
        // With another parameter kind or any subterm, the term is written in full.
        if (opid && t.opname() == "natural_number" && ps.size() == 1 && ps[0].kind == "n" && t.bterms().empty()) {
            out += ps[0].value;
            return;
        }
        if (opid && t.opname() == "variable" && ps.size() == 1 && ps[0].kind == "v" && t.bterms().empty()) {
            out += ps[0].value;
            return;
        }
        out += t.opname();
        if (!opid) out += "@" + t.opid().kind;
        if (!ps.empty()) {
            out += '{';
            for (size_t i = 0; i < ps.size(); ++i) out += (i ? "," : "") + ps[i].kind + ":" + ps[i].value;
            out += '}';
        }
        // Written even without subterms, so that the operator a() is not mistaken for the variable
        // a.
        out += '(';
        for (size_t i = 0; i < t.bterms().size(); ++i) {
            if (i) out += "; ";
            const auto& b = t.bterms()[i];
            for (size_t j = 0; j < b.vars.size(); ++j) out += (j ? "," : "") + b.vars[j];
            if (!b.vars.empty()) out += '.';
            write(b.body, out);
        }
        out += ')';
    }
};

inline std::string show(const zarvo_term& t) { return Show{}(t); }

// The evaluator with a library in notation and an optional definition map.
struct Evaluator {
    // Must stay ahead of ctx: members are initialised in the order they are declared, and ctx is
    // made from this stream.
    std::ostringstream out;
    EvalContext ctx = makeEvalContext(out);
    definitionMap defs;
    zarvo_term lib = T("!library()");

    // The library and map are read at each call, so a test may replace them between calls. Under
    // the default budget of -1 steps count downwards: a result of -3 means two were spent.
    EvalResult eval(const zarvo_term& t, int32_t budget = -1) { return Eval({lib, &defs}, budget, t, ctx); }
    EvalResult evalAll(const zarvo_term& t, int32_t budget = -1) { return EvalAll({lib, &defs}, budget, t, ctx); }
    // Defines op in the map under `key`.
    void define(const std::string& key, const std::string& lhs, const std::string& rhs) {
        // DefinitionPair takes the right side first. The key is not checked against the operator
        // of lhs, and a second definition under the same key replaces the first.
        defs.insert_or_assign(key, DefinitionPair{T(rhs), T(lhs)});
    }
};

// A chain !library(lhs1; rhs1; ... !library()) from pairs in notation.
inline zarvo_term chain(const std::vector<std::pair<std::string, std::string>>& defs) {
    zarvo_term lib = T("!library()");
    // Built from the back, because each node holds the rest of the chain as its third subterm. The
    // test comes before the decrement, so the unsigned index runs from size - 1 down to 0, and an
    // empty list gives just !library().
    for (size_t i = defs.size(); i-- > 0;)
        lib = mk_zarvo_term("!library", {},
                            {plainBterm(T(defs[i].first)), plainBterm(T(defs[i].second)), plainBterm(lib)});
    return lib;
}

}  // namespace qx::zarvo::testing
