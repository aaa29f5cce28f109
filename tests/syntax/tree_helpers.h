// Hand-built syntax trees shaped as the parser builds them, with labels drawn
// in order from one counter.
#pragma once
#include <string>
#include <vector>

#include "base/failures.h"
#include "syntax/term.h"

namespace qx::test {

// The message of the Impossible that f raises.
template <class F>
std::string impossibleText(F&& f) {
    try {
        f();
    } catch (const Impossible& e) {
        return e.message;
    }
    return "<no failure>";
}

struct Trees {
    int32_t next = 1;

    TermP node(uint8_t kind, TermList children = {}, std::string value = "") {
        return mk_term(kind, next++, std::move(value), {}, {}, std::move(children));
    }
    TermP vid(const std::string& x) { return node(ID_VID, {}, x); }
    TermP tycon(const std::string& x) { return node(ID_TYCON, {}, x); }
    TermP tyvar(const std::string& x) { return node(ID_TYVAR, {}, x); }

    // Expressions: a variable is EXP_ATEXP over ATEXP_ID; arguments are bare atexps.
    TermP atvar(const std::string& x) { return node(ATEXP_ID, {vid(x)}); }
    TermP var(const std::string& x) { return node(EXP_ATEXP, {atvar(x)}); }
    TermP app(TermP f, TermP arg) { return node(EXP_APP, {std::move(f), std::move(arg)}); }
    TermP paren(TermP e) { return node(ATEXP_PAREN, {std::move(e)}); }
    TermP lam(TermP pat, TermP body) { return node(EXP_LAMBDA, {std::move(pat), std::move(body)}); }

    // Patterns.
    TermP atpvar(const std::string& x) { return node(ATPAT_ID, {vid(x)}); }
    TermP pvar(const std::string& x) { return node(PAT_ATPAT, {atpvar(x)}); }

    // Bindings and declarations.
    TermP bindDec(const std::string& f, TermList params, TermP body) {
        TermP name = vid(f);
        TermP ps = node(PARAM_P, std::move(params));
        return node(BIND_DEC, {name, ps, std::move(body)});
    }
    TermP let(TermP bind) { return node(DEC_LET, {std::move(bind)}); }
    TermP letrec(TermP bind) { return node(DEC_LETR, {std::move(bind)}); }
    TermP import(const std::vector<std::string>& ids) {
        TermList ch;
        for (const auto& i : ids) ch.push_back(vid(i));
        return node(DEC_IMPORT, std::move(ch));
    }
    TermP typeInt() { return node(TYPE_TYCON, {node(TYPESEQ_EM), tycon("Int")}); }
    // constant x : Int
    TermP cons(const std::string& x) { return node(DEC_CONS, {vid(x), node(ARGS_EM), typeInt()}); }
    // constant T : Type
    TermP tyconDec(const std::string& t) {
        return node(DEC_TYCON, {node(TYPEVARSEQ_EM), tycon(t), typeInt()});
    }
    // constant T, x : Int
    TermP eqtycon(const std::string& t, const std::string& x) {
        return node(DEC_EQTYCON, {node(TYPEVARSEQ_EM), tycon(t), vid(x), typeInt()});
    }
    TermP file(TermList decs, std::string name = "f.qx") {
        return node(FILE_F, std::move(decs), std::move(name));
    }
    TermP prog(TermList files) { return node(PROG_P, std::move(files)); }
};

}  // namespace qx::test
