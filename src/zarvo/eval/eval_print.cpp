/*
 * Renders terms as text from an explicit stack of pending pieces, so deep nesting uses the heap
 * and not the C++ stack. The main loop pops one piece at a time: literal text goes straight to the
 * output, while a term is matched by operator name and shape, and its rule either writes at once
 * or pushes its parts back in reverse. A separate walk gathers list elements, with the same tests
 * for a cons cell and for nil as the printer.
 */
#include "zarvo/eval/eval_print.h"

#include <string_view>

namespace qx::zarvo {

namespace {

bool bare(const zarvo_term& t) { return t.params().empty() && t.bterms().empty(); }
bool oneParameter(const zarvo_term& t) { return t.params().size() == 1 && t.bterms().empty(); }
bool oneSubterm(const zarvo_term& t) {
    return t.params().empty() && t.bterms().size() == 1 && t.bterms()[0].vars.empty();
}
bool twoSubterms(const zarvo_term& t) {
    const auto& bs = t.bterms();
    return t.params().empty() && bs.size() == 2 && bs[0].vars.empty() && bs[1].vars.empty();
}
// Only a binder with an empty name qualifies: product and function then print as * and ->, while
// with a named variable they reach the last rule of print and come out as "-".
bool emptyBinder(const zarvo_term& t) {
    const auto& bs = t.bterms();
    return t.params().empty() && bs.size() == 2 && bs[0].vars.empty() && bs[1].vars.size() == 1 &&
           bs[1].vars[0].empty();
}
bool isNil(const zarvo_term& t) { return t.opname() == "nil" && bare(t); }
bool isConsCell(const zarvo_term& t) { return t.opname() == "cons" && twoSubterms(t); }

// Operators never put in parentheses where a subterm would be. "bool" is
// one of them so that Int * Bool prints without parentheses.
bool atomic(const zarvo_term& t) {
    const std::string& op = t.opname();
    // A pair writes its own parentheses; without its place here, f applied to a pair would print
    // as f ((1,2)).
    return op == "variable" || op == "int" || op == "bool" || op == "pair" || op == "natural_number" ||
           op == "prop" || op == "universe";
}

class Printer {
public:
    explicit Printer(const displayNames& names) : names_(names) {}

    std::string run(const zarvo_term& root) {
        todo_.push_back({&root, {}, false});
        while (!todo_.empty()) {
            // Copied before the pop, because the rules push onto the same vector and a reference
            // would dangle.
            Task k = todo_.back();
            todo_.pop_back();
            if (!k.t) {
                out_ += k.text;
            } else if (k.paren && !atomic(*k.t)) {
                // The term goes back without the paren mark, or it would land in this branch again
                // forever.
                text(")");
                term(*k.t);
                text("(");
            } else {
                print(*k.t);
            }
        }
        return std::move(out_);
    }

private:
    struct Task {
        // Borrowed, like the view below: subterms live as long as the root given to run, and the
        // texts pushed are string literals.
        const zarvo_term* t;  // null: a text
        std::string_view text;
        bool paren;
    };
    // Tasks run last pushed first: each rule pushes its pieces in reverse.
    void text(std::string_view s) { todo_.push_back({nullptr, s, false}); }
    void term(const zarvo_term& t) { todo_.push_back({&t, {}, false}); }
    void parens(const zarvo_term& t) { todo_.push_back({&t, {}, true}); }
    void infix(const zarvo_term& t, std::string_view op, bool parenLeft, bool parenRight) {
        const zarvo_term& a = t.bterms()[0].body;
        const zarvo_term& b = t.bterms()[1].body;
        // The right operand is pushed first so that it prints last. For f (1 + 2) the stack yields
        // f, the space, then the marked sum, which expands to its parentheses.
        parenRight ? parens(b) : term(b);
        text(op);
        parenLeft ? parens(a) : term(a);
    }

    void print(const zarvo_term& t) {
        // Each rule tests the shape before it indexes parameters or subterms, so a known operator
        // of another shape is never read out of bounds.
        const std::string& op = t.opname();
        const auto& bs = t.bterms();
        if (op == "natural_number" && oneParameter(t)) {
            out_ += t.params()[0].value;
        } else if (op == "minus" && oneSubterm(t)) {
            term(bs[0].body);
            text("~");
        } else if (op == "token" && oneParameter(t)) {
            out_ += '`';
            out_ += t.params()[0].value;
            out_ += '`';
        } else if (op == "variable" && oneParameter(t)) {
            auto it = names_.find(t.params()[0].value);
            out_ += it == names_.end() ? t.params()[0].value : it->second;
        } else if (op == "it" && bare(t)) {
            out_ += "it";
        } else if (op == "nil" && bare(t)) {
            out_ += "[]";
        } else if (op == "cons" && twoSubterms(t)) {
            list(t);
        } else if (op == "pair" && twoSubterms(t)) {
            text(")");
            infix(t, ",", false, false);
            text("(");
        } else if ((op == "inl" || op == "inr") && oneSubterm(t)) {
            // Only the operator of the body is tested, so an inl or inr over axiom reads as a
            // boolean wherever it occurs.
            if (bs[0].body.opname() == "axiom") {
                out_ += op == "inl" ? "true" : "false";
            } else {
                text(")");
                term(bs[0].body);
                text(op == "inl" ? "inl(" : "inr(");
            }
        } else if (op == "add" && twoSubterms(t)) {
            infix(t, " + ", false, false);
        } else if (op == "subtract" && twoSubterms(t)) {
            infix(t, " - ", false, false);
        } else if (op == "apply" && twoSubterms(t)) {
            infix(t, " ", true, true);
        } else if (op == "int" && bare(t)) {
            out_ += "Int";
        } else if (op == "bool" && bare(t)) {
            out_ += "Bool";
        } else if (op == "atom" && bare(t)) {
            out_ += "Atom";
        } else if (op == "prop" && bs.empty()) {
            // Parameters are accepted but not shown, here and for universe: terms that differ only
            // in them print alike.
            out_ += "Prop";
        } else if (op == "universe" && bs.empty()) {
            out_ += "Type";
        } else if (op == "list" && oneSubterm(t)) {
            text(" List");
            term(bs[0].body);
        } else if (op == "union" && twoSubterms(t)) {
            infix(t, " + ", true, true);
        } else if (op == "product" && emptyBinder(t)) {
            infix(t, " * ", true, true);
        } else if (op == "function" && emptyBinder(t)) {
            // Arrows associate to the right: Int -> (Int -> Int) prints as Int -> Int -> Int,
            // while a function on the left keeps its parentheses.
            infix(t, " -> ", true, false);
        } else {
            // Every other operator, "lambda" included, and listed ones of
            // another shape.
            out_ += bare(t) ? op : "-";
        }
    }

    // cons(H; T): when the chain of cells from t ends in nil, t is a list
    // and prints in brackets; otherwise no cell's tail is a list and every
    // cell prints as H . T. One walk decides for the whole chain.
    void list(const zarvo_term& t) {
        std::vector<const zarvo_term*> heads;
        const zarvo_term* c = &t;
        // Stops at the first term that is no cons cell. Deciding afresh at every cell would walk
        // each tail again, quadratic in the length of the chain.
        for (; isConsCell(*c); c = &c->bterms()[1].body) heads.push_back(&c->bterms()[0].body);
        if (isNil(*c)) {
            text("]");
            // Last element first, with a separator before all but element 0: for [1; 2] the pushes
            // are "]", 2, "; ", 1, "[".
            for (size_t i = heads.size(); i-- > 0;) {
                term(*heads[i]);
                if (i > 0) text("; ");
            }
            text("[");
        } else {
            // The end of the chain is no two-subterm cons, so printing it does not come back to
            // list for the same chain.
            term(*c);
            for (size_t i = heads.size(); i-- > 0;) {
                text(" . ");
                term(*heads[i]);
            }
        }
    }

    const displayNames& names_;
    std::vector<Task> todo_;
    std::string out_;
};

}  // namespace

std::string toStringEvalValue(const zarvo_term& t, const displayNames& names) { return Printer(names).run(t); }

// A bare nil gives an empty vector, which differs from nullopt: cons(1; x) gives nullopt, and the
// elements gathered so far are dropped.
std::optional<std::vector<zarvo_term>> is_list(const zarvo_term& t) {
    std::vector<zarvo_term> elements;
    const zarvo_term* c = &t;
    for (; isConsCell(*c); c = &c->bterms()[1].body) elements.push_back(c->bterms()[0].body);
    if (!isNil(*c)) return std::nullopt;
    return elements;
}

}  // namespace qx::zarvo
