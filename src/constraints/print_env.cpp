/*
 * Writes an environment as nested text, using a stack of pending parts in place of recursion.
 * appendEnv pops one part at a time; for an environment it calls step, which writes the opening
 * text and pushes the nested environments together with the text that follows them. As the last
 * part pushed is written first, every form pushes its parts in reverse. Binders, accessors and
 * subtyping constraints are written straight to the output, while a constraint may itself push an
 * environment.
 */
#include "constraints/print_env.h"

#include <vector>

#include "constraints/int_text.h"
#include "constraints/print_bound.h"
#include "constraints/print_ity.h"
#include "constraints/print_scheme.h"

namespace qx {

namespace {

// Environments are as deep as programs are long (typing contexts are
// left-nested ENVAPP chains, file environments right-nested ones, and nearly
// everything sits in ENVDEP), so the printer keeps its own stack of what is
// still to be written instead of recursing: a nested environment, a fixed
// text, or the label that closes an ENVFIL or an ENVDEP.
struct Pending {
    // The kind decides which other field counts: env for ENV, text for TEXT, label for the two
    // tails. Both pointers are borrowed, so the environment must outlive the printing and the text
    // must be a string that stays in place, such as a literal.
    enum Kind : uint8_t { ENV, TEXT, FIL_TAIL, DEP_TAIL } kind;
    const Env* env = nullptr;
    const char* text = nullptr;
    int32_t label = 0;
};

// Takes the bare pointer without sharing ownership. It must not be null, because appendEnv
// dereferences it unchecked.
Pending pendingEnv(const EnvP& e) { return {Pending::ENV, e.get()}; }
Pending pendingText(const char* t) { return {Pending::TEXT, nullptr, t}; }

// The return after the switch gives a value outside the enumerators a word as well; kindWord and
// originWord do the same.
const char* sortWord(ErrSort s) {
    switch (s) {
        case ErrSort::REBOUND: return "REBOUND";
        case ErrSort::PARSE: return "PARSE";
        case ErrSort::SYNTAX: return "SYNTAX";
    }
    return "SYNTAX";
}

// With the "," before and the ")" after the word.
const char* kindWord(PolKind k) {
    // Comma and parenthesis are part of the literals so that a single TEXT entry can finish an
    // ENVPOL. A string put together at run time would have no owner while it waits on the stack.
    switch (k) {
        case PolKind::NES: return ",NES)";
        case PolKind::TOP: return ",TOP)";
        case PolKind::CON: return ",CON)";
    }
    return ",CON)";
}

const char* originWord(Origin o) {
    switch (o) {
        case Origin::USERCODE: return "USERCODE";
        case Origin::PRELUDE: return "PRELUDE";
    }
    return "PRELUDE";
}

// The form brings its own opening parenthesis: "ACCVID(" with x and 12 gives ACCVID(x,12).
void appendNameAndVar(std::string& out, const char* form, const std::string& id, int32_t var) {
    out += form;
    out += id;
    out += ',';
    appendInt(out, var);
    out += ')';
}

// As appendNameAndVar, with a scheme in place of the number.
void appendNamedScheme(std::string& out, const char* form, const std::string& id, const Scheme& s) {
    out += form;
    out += id;
    out += ',';
    appendScheme(out, s);
    out += ')';
}

// head, the text, ")"
void appendTextForm(std::string& out, const char* head, const std::string& text) {
    out += head;
    out += text;
    out += ')';
}
void appendIntForm(std::string& out, const char* head, int32_t n) {
    out += head;
    appendInt(out, n);
    out += ')';
}

// No case here reaches a nested environment, so the whole binder is written at once and the stack
// is not needed.
void appendBinder(std::string& out, const Binder& b) {
    std::visit(Overloaded{
                   [&](const BindVid& v) { appendNamedScheme(out, "BINDVID(", v.id, v.scheme); },
                   [&](const BindAtm& v) { appendNamedScheme(out, "BINDATM(", v.id, v.scheme); },
                   [&](const BindTyc& v) {
                       // The shape is BINDTYC(id,(bound,(params,type))), so the three closing
                       // parentheses end the inner pair, the outer pair and the form.
                       out += "BINDTYC(";
                       out += v.id;
                       out += ",(";
                       appendBound(out, *v.fn.bound);
                       out += ",(";
                       appendItyseq(out, *v.fn.params);
                       out += ',';
                       appendIty(out, *v.fn.ity);
                       out += ")))";
                   },
                   [&](const BindTyv& v) {
                       out += "BINDTYV(";
                       out += v.id;
                       out += ",(";
                       appendIty(out, *v.ity);
                       // Each literal closes both the pair and the form.
                       out += v.expl == Explicitness::EXPLICIT ? ",EXPLICIT))" : ",IMPLICIT))";
                   },
               },
               b);
}

void appendAccessor(std::string& out, const Accessor& a) {
    std::visit(Overloaded{
                   [&](const AccVid& v) { appendNameAndVar(out, "ACCVID(", v.id, v.var); },
                   [&](const AccTyv& v) { appendNameAndVar(out, "ACCTYV(", v.id, v.var); },
                   [&](const AccAtm& v) { appendNameAndVar(out, "ACCATM(", v.id, v.var); },
                   [&](const AccTyc& v) {
                       // The sequence variable comes before the type variable: 4 and 9 give
                       // ACCTYC(t,(4,9)).
                       out += "ACCTYC(";
                       out += v.id;
                       out += ",(";
                       appendInt(out, v.seqVar);
                       out += ',';
                       appendInt(out, v.var);
                       out += "))";
                   },
               },
               a);
}

// Writes the constraint up to a nested environment, which it pushes with
// the text that closes it.
void appendConstraint(std::string& out, const Constraint& c, std::vector<Pending>& todo) {
    // The caller must have pushed whatever closes its own form before this call, since a CSENV
    // leaves entries on the stack that have to come out first. The other three forms are written
    // completely and push nothing.
    std::visit(Overloaded{
                   [&](const CsIty& k) { appendPairForm(out, "CSITY(", *k.left, *k.right); },
                   [&](const CsNam& k) { appendPairForm(out, "CSNAM(", *k.left, *k.right); },
                   [&](const CsSeq& k) { appendPairForm(out, "CSSEQ(", *k.left, *k.right); },
                   [&](const CsEnv& k) {
                       out += "CSENV(";
                       appendInt(out, k.envVar);
                       out += ',';
                       // Pushed before the environment and so written after it. With variable 5
                       // and an empty environment the text becomes CSENV(5,ENVNUL).
                       todo.push_back(pendingText(")"));
                       todo.push_back(pendingEnv(k.env));
                   },
               },
               c);
}

// Writes the text of e up to its first nested environment and pushes the
// rest, last part first.
void step(std::string& out, const Env& e, std::vector<Pending>& todo) {
    // Text that follows a nested environment has to be pushed: that environment is written only
    // after this function returns, so anything appended to out here lands in front of it. Forms
    // without a nested environment push nothing and are finished on return.
    std::visit(Overloaded{
                   [&](const EnvNul&) { out += "ENVNUL"; },
                   [&](const EnvVar& v) { appendIntForm(out, "ENVVAR(", v.var); },
                   [&](const EnvMrk& m) { appendIntForm(out, "ENVMRK(", m.marker); },
                   [&](const EnvLab& l) {
                       out += "ENVLAB(";
                       appendInt(out, l.label);
                       out += ',';
                       appendInt(out, l.var);
                       out += ')';
                   },
                   [&](const EnvTof& t) { appendTextForm(out, "ENVTOF(", t.id); },
                   [&](const EnvOvl& t) { appendTextForm(out, "ENVOVL(", t.id); },
                   [&](const EnvErr& r) {
                       out += "ENVERR(";
                       out += r.message;
                       out += ',';
                       out += sortWord(r.sort);
                       out += ')';
                   },
                   [&](const EnvFil& f) {
                       out += "ENVFIL(";
                       // The closing text holds a number, which a TEXT entry could not carry
                       // without a string to own it, so the label waits in the entry and is
                       // formatted when popped. ENVDEP does the same.
                       todo.push_back({Pending::FIL_TAIL, nullptr, nullptr, f.label});
                       todo.push_back(pendingEnv(f.env));
                   },
                   [&](const EnvDep& d) {
                       out += "ENVDEP(";
                       todo.push_back({Pending::DEP_TAIL, nullptr, nullptr, d.label});
                       todo.push_back(pendingEnv(d.env));
                   },
                   [&](const EnvDeps& d) {
                       // Printed as the nest it stands for: the smallest label
                       // innermost, so its tail is printed first.
                       std::vector<int32_t> ascending = d.labels.toVector();
                       // Counts down from the largest label; the test with the decrement inside
                       // ends the loop at zero without wrapping the unsigned index. Labels 2 and 5
                       // write ENVDEP( twice and push the tail of 5, then that of 2, giving
                       // ENVDEP(ENVDEP(e,DEPL(2)),DEPL(5)) for an inner environment e.
                       for (size_t i = ascending.size(); i-- > 0;) {
                           out += "ENVDEP(";
                           todo.push_back({Pending::DEP_TAIL, nullptr, nullptr, ascending[i]});
                       }
                       // Pushed last, so that it is written directly after the openings and before
                       // all the tails. With no labels it would be the only thing printed.
                       todo.push_back(pendingEnv(d.env));
                   },
                   [&](const EnvLoc& a) {
                       out += "ENVLOC(";
                       // Read from the bottom up, the four pushes give the local part, the
                       // separator, the body and the closing parenthesis.
                       todo.push_back(pendingText(")"));
                       todo.push_back(pendingEnv(a.body));
                       todo.push_back(pendingText(",\n"));
                       todo.push_back(pendingEnv(a.local));
                   },
                   [&](const EnvApp& a) {
                       out += "ENVAPP(";
                       // The same order as for ENVLOC. In a left-nested chain the first part is
                       // expanded at once while the second parts wait on the stack, so the depth
                       // costs heap memory and not call stack.
                       todo.push_back(pendingText(")"));
                       todo.push_back(pendingEnv(a.second));
                       todo.push_back(pendingText(",\n"));
                       todo.push_back(pendingEnv(a.first));
                   },
                   [&](const EnvSet& s) {
                       out += "ENVSET(";
                       todo.push_back(pendingText(")"));
                       // Walks backwards so that the first environment ends up on top.
                       for (size_t i = s.envs.size(); i-- > 0;) {
                           todo.push_back(pendingEnv(s.envs[i]));
                           // This comma is pushed after environment i and so comes out just before
                           // it. The first environment gets none: three of them are written as
                           // e0,e1,e2, and an empty set gives ENVSET().
                           if (i) todo.push_back(pendingText(","));
                       }
                   },
                   [&](const EnvPol& p) {
                       out += "ENVPOL(";
                       // The kind is written after the environment, as in ENVPOL(e,TOP).
                       todo.push_back(pendingText(kindWord(p.kind)));
                       todo.push_back(pendingEnv(p.env));
                   },
                   [&](const EnvSub& s) {
                       out += "ENVSUB(";
                       appendSubtyping(out, s.sub);
                       out += ')';
                   },
                   [&](const EnvCst& c) {
                       out += "ENVCST(";
                       // Has to be pushed before appendConstraint runs. For a CSENV the stack then
                       // holds, from the top, the nested environment, the parenthesis of CSENV and
                       // this one.
                       todo.push_back(pendingText(")"));
                       appendConstraint(out, c.cst, todo);
                   },
                   [&](const EnvAcc& a) {
                       out += "ENVACC(";
                       appendAccessor(out, a.acc());
                       out += ')';
                   },
                   [&](const EnvBin& b) {
                       out += "ENVBIN(";
                       appendBinder(out, b.binder());
                       out += originWord(b.origin);
                       out += ')';
                   },
                   [&](const EnvOve& o) {
                       out += "ENVOVE(";
                       // Or-variable 3 with the names x and none gives ENVOVE(3,[SOME(x),NONE]).
                       appendInt(out, o.orVar);
                       out += ",[";
                       for (size_t i = 0; i < o.names.size(); ++i) {
                           if (i) out += ',';
                           if (o.names[i]) {
                               out += "SOME(";
                               out += *o.names[i];
                               out += ')';
                           } else {
                               out += "NONE";
                           }
                       }
                       out += "])";
                   },
               },
               e.v);
}

}  // namespace

// Appends to what out already holds.
void appendEnv(std::string& out, const Env& e) {
    std::vector<Pending> todo;
    // The root is an entry like any other, so the loop needs no special first step.
    todo.push_back({Pending::ENV, &e});
    while (!todo.empty()) {
        // Copied and popped before it is handled. step pushes to the same vector, which may move
        // its storage and would leave a reference to the entry dangling; popping afterwards would
        // remove a new entry instead of this one.
        Pending p = todo.back();
        todo.pop_back();
        switch (p.kind) {
            case Pending::ENV: step(out, *p.env, todo); break;
            case Pending::TEXT: out += p.text; break;
            case Pending::FIL_TAIL:
                // Label 7 gives ",7)", which closes the ENVFIL.
                out += ',';
                appendInt(out, p.label);
                out += ')';
                break;
            case Pending::DEP_TAIL:
                out += ",DEPL(";
                appendInt(out, p.label);
                // One parenthesis closes DEPL, the other the ENVDEP opened in step.
                out += "))";
                break;
        }
    }
}

std::string toStringEnv(const Env& e) {
    std::string out;
    appendEnv(out, e);
    return out;
}

}  // namespace qx
