// Source-like text of simplified trees, for tests that compare shapes by
// eye. Parentheses appear only where the tree has a parenthesis or tuple
// node; a compound operand of an operator or an application is put in
// braces, so that nesting shows. Kinds without a form here print as
// KIND"value"[children].
#pragma once
#include <string>

#include "base/depth_guard.h"
#include "syntax/term.h"

namespace qx::test {


namespace detail {

// Builds the text by appending to one string while recursing over the term. render starts put on
// an empty string; put takes the first branch that fits the node's kind and, mostly, its child
// count, and writes fixed text between recursive calls. Operands of infix forms and applications
// go through operand, which asks atomic whether braces are needed. Shapes that no branch takes end
// in generic, which returns to put for the children, so known forms inside an unknown node still
// read like source.
inline bool atomic(const Term& t) {
    // The two wrapper kinds print as their single child, so braces around them would show nesting
    // that is only a wrapper.
    return t.cls == Cls::ATEXP || t.cls == Cls::ATPAT || t.cls == Cls::ID || t.cls == Cls::SCON ||
           t.kind == EXP_ATEXP || t.kind == PAT_ATPAT;
}

// Declared ahead because put and the three helpers below call each other.
inline void put(std::string& out, const Term& t);

inline void operand(std::string& out, const Term& t) {
    if (atomic(t)) return put(out, t);
    out += '{';
    put(out, t);
    out += '}';
}

inline void joined(std::string& out, const TermList& ts, const char* sep) {
    for (size_t i = 0; i < ts.size(); ++i) {
        // The separator goes before each item but the first, so an empty list adds nothing.
        if (i) out += sep;
        put(out, *ts[i]);
    }
}

inline void generic(std::string& out, const Term& t) {
    out += kindName(t.kind);
    if (!t.value.empty()) out += "\"" + t.value + "\"";
    if (t.children.empty()) return;
    out += '[';
    joined(out, t.children, ", ");
    out += ']';
}

inline void put(std::string& out, const Term& t) {
    // put recurses once or more per tree level, so room is checked on entry for deep trees.
    ensureStackRoom();
    const TermList& c = t.children;
    // Testing the count with the kind keeps the indexing below in range: an EXP_LAMBDA with three
    // children falls through to generic.
    auto is = [&](uint8_t kind, size_t n) { return t.kind == kind && c.size() == n; };
    if (t.cls == Cls::ID && c.empty()) {
        out += t.value;
    } else if (t.kind == PROG_P) {
        for (size_t i = 0; i < c.size(); ++i) {
            if (c.size() > 1) out += "== " + c[i]->value + "\n";
            put(out, *c[i]);
        }
    } else if (t.kind == FILE_F) {
        for (const auto& d : c) {
            put(out, *d);
            out += '\n';
        }
    } else if (is(DEC_LET, 1) || is(DEC_LETR, 1)) {
        out += t.kind == DEC_LET ? "let " : "letrec ";
        put(out, *c[0]);
        out += " ;;";
    } else if (is(BIND_DEC, 3)) {
        put(out, *c[0]);
        for (const auto& p : c[1]->children) {
            out += ' ';
            put(out, *p);
        }
        // A parameter node of another kind is shown in full after its children, so it cannot pass
        // for a plain parameter list.
        if (c[1]->kind != PARAM_P) generic(out, *c[1]);
        out += " = ";
        put(out, *c[2]);
    } else if (is(BIND_PAT, 2)) {
        put(out, *c[0]);
        out += " = ";
        put(out, *c[1]);
    } else if (is(EXP_LET, 2) || is(EXP_LETR, 2)) {
        out += t.kind == EXP_LET ? "let " : "letrec ";
        put(out, *c[0]);
        out += " in ";
        put(out, *c[1]);
    } else if (is(EXP_LAMBDA, 2)) {
        out += '\\';
        put(out, *c[0]);
        out += ". ";
        put(out, *c[1]);
    } else if (is(EXP_BINDING, 3)) {
        operand(out, *c[0]);
        out += " >>= \\";
        put(out, *c[1]);
        out += ". ";
        put(out, *c[2]);
    } else if (is(EXP_APP, 2)) {
        // Both sides get braces when compound: an application of f x to y prints as {f x} y.
        operand(out, *c[0]);
        out += ' ';
        operand(out, *c[1]);
    } else if ((t.kind == EXP_OP || t.kind == PAT_CONS) && c.size() == 2) {
        operand(out, *c[0]);
        out += " " + t.value + " ";
        operand(out, *c[1]);
    } else if (is(EXP_CASE, 2) && c[1]->kind == MATCH_M) {
        out += "case ";
        put(out, *c[0]);
        for (const auto& r : c[1]->children) {
            out += " of ";
            put(out, *r);
        }
    } else if (is(MRULE_M, 2)) {
        put(out, *c[0]);
        out += " => ";
        put(out, *c[1]);
    } else if (is(CASEPAT_PAT, 1)) {
        put(out, *c[0]);
    } else if (is(CASEPAT_MSG, 2)) {
        out += "MSG(";
        put(out, *c[0]);
        out += ", ";
        put(out, *c[1]);
        out += ')';
    } else if (is(DEC_MAIN, 1)) {
        out += "main ";
        put(out, *c[0]);
    } else if (is(EXP_ITE, 3)) {
        out += "if ";
        put(out, *c[0]);
        out += " then ";
        put(out, *c[1]);
        out += " else ";
        put(out, *c[2]);
    } else if (is(EXP_ATEXP, 1) || is(PAT_ATPAT, 1) || is(ATEXP_ID, 1) || is(ATPAT_ID, 1) ||
               is(ATEXP_SCON, 1) || is(ATPAT_SCON, 1)) {
        // Wrappers leave no trace in the text, so tests about them must look at the nodes.
        put(out, *c[0]);
    } else if (is(ATEXP_PAREN, 1) || is(ATPAT_PAREN, 1)) {
        out += '(';
        put(out, *c[0]);
        out += ')';
    } else if (t.kind == ATEXP_TUPLE || t.kind == ATPAT_TUPLE) {
        // Any number of components is accepted, so a one-component tuple looks like a parenthesis
        // node.
        out += '(';
        joined(out, c, ", ");
        out += ')';
    } else if (t.kind == ATEXP_LIST || t.kind == ATPAT_LIST) {
        out += '[';
        joined(out, c, "; ");
        out += ']';
    } else if (t.kind == ATPAT_WILD && c.empty()) {
        out += '_';
    } else if (t.kind == SCON_INT || t.kind == SCON_REAL) {
        out += t.value;
    } else if (t.kind == SCON_ATOM) {
        out += "`" + t.value + "`";
    } else if (t.kind == SCON_ATOMS) {
        out += "``" + t.value + "``";
    } else if (t.kind == SCON_STRING) {
        out += "\"" + t.value + "\"";
    } else {
        generic(out, t);
    }
}

}  // namespace detail

inline std::string render(const Term& t) {
    std::string out;
    detail::put(out, t);
    return out;
}

// Needs a non-null tree; an Outcome has one only if the simplifier returned normally, so check its
// failure first.
inline std::string render(const TermP& t) { return render(*t); }

}  // namespace qx::test
