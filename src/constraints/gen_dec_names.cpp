// Helpers of the declaration generators: argument lists of constants, the
// head constructor of a type, and the checks of names declared twice or
// redefined within one file.
#include "constraints/gen.h"
#include "base/depth_guard.h"
#include "base/failures.h"
#include "base/vocabulary.h"

namespace qx {

using namespace gb;

// Callers read the node's value as a name after this test, so both the kind and the absence of
// children are required.
bool isLeaf(const Term& t, TermKind k) { return t.cls == Cls::ID && t.kind == k && t.children.empty(); }

bool isIdentifierLeaf(const Term& t) {
    return t.cls == Cls::ID && t.children.empty() && (t.kind == ID_TYVAR || t.kind == ID_TYCON || t.kind == ID_VID);
}

// Always throws. Callers depend on this: several have no return statement after the call, and
// others index children right after a check that ends in it.
void impossible(const char* msg) { throw Impossible(msg); }

void printAndFail(GenContext& ctx, const Term& t, const char* msg) {
    ctx.out << toString_term(t);
    // Flushed before the throw, so that the node is already shown if the exception ends the
    // program.
    ctx.out.flush();
    throw Impossible(msg);
}

bool isBuiltinConstructor(const std::string& x) { return vocab::contains(vocab::builtinValueNames, x); }

// Returns two variables: result is the type left once all arguments are given, and whole is the
// type of the constant with its arguments. The caller ties result to the declared type.
ArgsResult gen_args(const Term& t, GenContext& ctx) {
    ensureStackRoom();
    const int32_t l = t.label;
    if (t.cls == Cls::ARGS && t.kind == ARGS_EM && t.children.empty()) {
        // Without arguments both are the same variable, so the constant simply has its declared
        // type.
        int32_t v = ctx.freshTy();
        return {nul(), v, v};
    }
    if (t.cls != Cls::ARGS || (t.kind != ARGS_LSEQ && t.kind != ARGS_PSEQ)) impossible("term is not a constant argument");
    std::vector<EnvP> envs(1);  // the whole list's constraint goes first
    std::vector<int32_t> ws;
    for (const auto& cp : t.children) {
        const Term& c = *cp;
        if (c.cls != Cls::ARG || c.kind != ARG_A || c.children.size() != 3) impossible("term is not a constant argument");
        // An argument may take arguments itself, hence the recursion. For an argument f with a
        // parameter of type A and declared type B, inner.whole is A -> B and becomes w, while
        // inner.result is tied to B.
        ArgsResult inner = gen_args(*c.children[1], ctx);
        GenResult ty = gen_type(*c.children[2], ctx);
        int32_t w = ctx.freshTy();
        ws.push_back(w);
        envs.push_back(list2env({inner.env, ty.env, cst(V(w), V(inner.whole), c.label),
                                 cst(V(inner.result), V(ty.var), c.label)}));
    }
    int32_t r = ctx.freshTy();
    int32_t whole = ctx.freshTy();
    ItyP f = V(r);
    // Built from the last argument backwards, as arrows nest to the right: for w1 and w2 it makes
    // w2 -> r first and then w1 -> (w2 -> r).
    for (size_t i = ws.size(); i-- > 0;) f = arrow(l, V(ws[i]), f);
    // Fills the slot kept free at the front, which had to wait until every argument had its
    // variable.
    envs[0] = cst(V(whole), f, l);
    return {list2env(envs), r, whole};
}

TyConHead getTyCon(const Term& root) {
    // Walks down through parentheses and dependent types, collecting their
    // labels; a type variable met on the way is reported with the labels.
    LabelSet path;
    const Term* t = &root;
    for (;;) {
        if (t->cls != Cls::TYPE) impossible("unexpected term");
        const int32_t l = t->label;
        const size_t n = t->children.size();
        switch (t->kind) {
            // The three built-in shapes have no identifier node, so their names are supplied here
            // as fixed text.
            case TYPE_ARROW: path.insert(l); return {path, "->"};
            case TYPE_DISJU: path.insert(l); return {path, "+"};
            case TYPE_TUPLE: path.insert(l); return {path, "*"};
            case TYPE_TYCON: {
                if (n != 2 || t->children[0]->kind != ID_TYCON) impossible("unexpected term");
                const Term& k = *t->children[0];
                path.insert(l);
                path.insert(k.label);
                return {path, k.value};
            }
            case TYPE_PAREN:
                if (n != 1) impossible("unexpected term");
                path.insert(l);
                t = t->children[0].get();
                // Restarts the outer loop on the inner type. Leaving the switch without a return
                // does the same, since nothing follows it in the loop.
                continue;
            case TYPE_DEP:
                if (n != 2) impossible("unexpected term");
                path.insert(l);
                // The head of a dependent type is that of its second child, while the first child
                // is ignored.
                t = t->children[1].get();
                continue;
            case TYPE_VAR: {
                if (n != 1 || t->children[0]->children.size() != 1) impossible("unexpected term");
                const Term& c = *t->children[0];
                path.insert(l);
                path.insert(c.label);
                path.insert(c.children[0]->label);
                // A type variable has no constructor to return. The exception carries the labels
                // from the root down to the identifier, and the caller has to catch it to turn
                // them into an error.
                throw TypevarMet{path};
            }
            default: impossible("unexpected term");
        }
    }
}

std::vector<EnvP> duplicateErrors(const std::string& what, const DeclaredName& entry,
                                  const std::vector<LabelSet>& matches) {
    std::vector<EnvP> out;
    out.reserve(matches.size());
    // One error for each earlier declaration, resting on the labels of both places. With no
    // matches the result is empty.
    for (const auto& m : matches)
        out.push_back(depAll(errSyntax(what + " " + entry.name + " declared twice"), unionOf(m, entry.labels)));
    return out;
}

std::vector<const Term*> getListIds(const Term& root) {
    std::vector<const Term*> out;
    // An explicit stack replaces recursion, so a deep list cannot exhaust the call stack. The
    // pointers returned point into the tree and are valid only as long as it is.
    std::vector<const Term*> stack{&root};
    while (!stack.empty()) {
        const Term& t = *stack.back();
        stack.pop_back();
        if (t.cls == Cls::ID && t.kind == ID_VID) {
            out.push_back(&t);
            continue;
        }
        // Pushed from last to first so that they are popped from first to last, which gives the
        // identifiers in source order.
        for (size_t i = t.children.size(); i-- > 0;) stack.push_back(t.children[i].get());
    }
    return out;
}

std::vector<EnvP> checkRedefinition(int32_t bindLabel, const Term& id, int32_t decLabel,
                                    const NameList& params, const NameList& consts) {
    if (!isIdentifierLeaf(id)) impossible("term is not an identifier");
    const std::string& x = id.value;
    const std::string prefix = "The identifer " + x + " is already defined as a ";
    std::vector<EnvP> out;
    // A name that is not in the list gives an empty vector and so no error. A name declared twice
    // there gives two, each joined with the labels of the new declaration.
    auto report = [&](const NameList& list, const char* what) {
        for (const LabelSet& s : list.labelsOf(x))
            out.push_back(depAll(errSyntax(prefix + what), addLabelList({decLabel, bindLabel, id.label}, s)));
    };
    report(params, "parameter");
    report(consts, "constant");
    return out;
}

}  // namespace qx
