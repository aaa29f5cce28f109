// Small builders and readers shared by the term tests.
#pragma once
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "zarvo/ascii/term_parser.h"
#include "zarvo/ascii/writer.h"
#include "zarvo/terms/term.h"

namespace qx::zarvo::testing {

inline zarvo_term var(const std::string& x) { return mk_zarvo_variable_term(x); }
inline zarvo_term app(zarvo_term f, zarvo_term a) { return mk_zarvo_apply_term(std::move(f), std::move(a)); }
inline zarvo_term lam(const std::string& x, zarvo_term b) { return mk_zarvo_lambda_term(std::move(b), x); }
inline zarvo_term num(int32_t n) { return mk_zarvo_integer_term(n); }
// An operator over one bound term binding the names.
inline zarvo_term binds(const std::vector<std::string>& xs, zarvo_term b, const std::string& op = "lambda") {
    return mk_zarvo_term(op, {}, {zarvo_bterm{std::move(b), xs}});
}
// A leaf with one parameter.
inline zarvo_term leaf(const std::string& op, const std::string& kind, const std::string& value) {
    return mk_zarvo_term(op, {{kind, value}}, {});
}

// Reads a text as one term file named P; the console text goes to `console`.
struct ReadResult {
    std::vector<zarvo_term> terms;
    std::string console;
    bool syntaxError = false;
    std::string failure;  // type of the failure raised, empty when none
};
inline ReadResult readText(const std::string& text) {
    ReadResult r;
    std::ostringstream out;
    TermFileScanner sc(std::make_unique<StringInput>(text), "P", out);
    try {
        r.terms = parseAsciiTerms(sc, out, r.syntaxError);
    } catch (const Impossible& e) {
        r.failure = "Impossible(" + e.message + ")";
    } catch (const std::exception& e) {
        r.failure = e.what();
    }
    r.console = out.str();
    return r;
}

// The ASCII text of a term list, one per line as a term file holds them.
inline std::string fileText(const std::vector<zarvo_term>& ts) {
    std::string s;
    for (const auto& t : ts) {
        s += toStringAsciiTerm("", t);
        s += "\x04\n";
    }
    return s;
}

}  // namespace qx::zarvo::testing
