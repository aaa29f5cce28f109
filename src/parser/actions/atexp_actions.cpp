// Forcing the deferred values of atomic expressions, special constants, atom
// lists, typed atoms and the lists of declarations. Each child is forced
// once, in source order; right-recursive chains are walked by loops.
#include <memory>
#include <string>

#include "base/depth_guard.h"
#include "base/failures.h"
#include "grammar/atexp_values.h"
#include "parser/actions/force.h"

namespace qx {

namespace {

// Shared exit for a rule number that a function does not handle. Because it never returns, a
// switch may end in it without a return value, as in forceAtoms, and code after a check may rely
// on the rule being a known one.
[[noreturn]] void wrongRule(const char* what, const RuleThunk& t) {
    throw Impossible(std::string(what) + ": value of rule " + std::to_string(t.rule));
}

Region tok(const RuleThunk& t, int pos) { return {t.left(pos), t.right(pos)}; }

AtomEntry atomAt(const RuleThunk& t, int pos) { return {t.text(pos), t.left(pos), t.right(pos)}; }

// A tvar position holds the TYPEVAR text with its positions: either as the
// captured text itself or as the passed-on value of the tyvar rule.
TypevarEntry tvarAt(const RuleThunk& t, int pos) {
    // Positions count from 1 while captures count from 0, so position 1 reads captures()[0]. The
    // check comes first because the capture is indexed directly here.
    if (pos < 1 || size_t(pos) > t.captures().size()) wrongRule("type variable", t);
    const Capture& c = t.captures()[size_t(pos - 1)];
    if (c.child()) {
        const RuleThunk* k = t.childPtr(pos).get();
        // Rule 113 only passes on a rule 114 value, so one step down is enough; after it, anything
        // but rule 114 is refused. The positions returned are those of the inner token, not of
        // position pos in t.
        if (k->rule == 113) k = &k->child(1);
        if (k->rule != 114) wrongRule("type variable", *k);
        return {k->text(1), k->left(1), k->right(1)};
    }
    return {t.text(pos), t.left(pos), t.right(pos)};
}

// atomseq (rules 11, 12) into the bracketed atoms value.
void forceAtomseq(const RuleThunk& first, AtomsBuilder& out) {
    const RuleThunk* cur = &first;
    // Each rule 12 link holds an atom, a semicolon and the rest; rule 11 holds the last atom.
    // Three atoms thus give three entries in atoms and two in semicolons, where semicolons[i]
    // follows atoms[i].
    while (cur->rule == 12) {
        out.atoms.push_back(atomAt(*cur, 1));
        out.semicolons.push_back(tok(*cur, 2));
        cur = &cur->child(3);
    }
    if (cur->rule != 11) wrongRule("atom sequence", *cur);
    out.atoms.push_back(atomAt(*cur, 1));
}

// explist: the empty constant (rule 118), or rule 119 over an explist1
// (rules 120, 121), which may also stand for its explist directly.
void forceExplist(const RuleThunk& t, ExpListValue& out) {
    if (t.isEmptyRule() || t.rule == 118) return;
    // Both entry points lead to the same walk: rule 119 is unwrapped once, while a rule 120 or 121
    // value is already the first link. The empty cases have returned above with out untouched.
    const RuleThunk* cur = t.rule == 119 ? &t.child(1) : &t;
    while (cur->rule == 121) {
        out.elems.push_back(forceExp(cur->child(1)));
        out.elemRight.push_back(cur->right(1));
        out.semiLeft.push_back(cur->left(2));
        cur = &cur->child(3);
    }
    if (cur->rule != 120) wrongRule("expression list", *cur);
    // The last element adds no right edge or semicolon, so for n elements elemRight and semiLeft
    // hold n - 1 entries: with three elements, entries 0 and 1 belong to the first two.
    out.elems.push_back(forceExp(cur->child(1)));
}

// exptuple (rules 116, 117).
void forceExptuple(const RuleThunk& t, ExpTupleValue& out) {
    const RuleThunk* cur = &t;
    while (cur->rule == 117) {
        out.elems.push_back(forceExp(cur->child(1)));
        out.elemRight.push_back(cur->right(1));
        out.commaLeft.push_back(cur->left(2));
        cur = &cur->child(3);
    }
    // The chain ends in a link that holds the last two elements, so a tuple has at least two. For
    // a, b, c, rule 117 supplies a and rule 116 supplies b and c, giving three elems and two
    // entries each in elemRight and commaLeft. Only the last comma also keeps its right edge.
    if (cur->rule != 116) wrongRule("expression tuple", *cur);
    out.elems.push_back(forceExp(cur->child(1)));
    out.elemRight.push_back(cur->right(1));
    out.commaLeft.push_back(cur->left(2));
    out.lastCommaRight = cur->right(2);
    out.lastLeft = cur->left(3);
    out.elems.push_back(forceExp(cur->child(3)));
}

// Fills the shape shared by five keyword rules: keyword, left parenthesis, expression, right
// parenthesis at positions 1 to 4. The rule is not checked here, so the caller must pass a value
// that has these positions.
void keywordForm(const RuleThunk& t, TermKind kind, atexp::Keyword& k) {
    k.kind = kind;
    k.keyword = tok(t, 1);
    k.lparen = tok(t, 2);
    k.exp = forceExp(t.child(3));
    k.expLeft = t.left(3);
    k.expRight = t.right(3);
    k.rparen = tok(t, 4);
}

DirectionValue forceDirection(const RuleThunk& t) {
    DirectionValue d;
    // An absent direction returns the default value with its token unset, so a consumer must look
    // at kind before using token.
    if (t.isEmptyRule()) return d;
    switch (t.rule) {
        case 22: return d;
        case 23: d.kind = DirectionValue::Internal; break;
        case 24: d.kind = DirectionValue::Output; break;
        case 25: d.kind = DirectionValue::Input; break;
        default: wrongRule("direction", t);
    }
    d.token = tok(t, 1);
    return d;
}

AtomeltValue forceAtomelt(const RuleThunk& t) {
    AtomeltValue e;
    const int r = t.rule;
    // The kind and colon tests below are plain comparisons and a parity test that would accept
    // other numbers, so the range has to be settled first.
    if (r < 30 || r > 39) wrongRule("atom element", t);
    // Rules come in pairs (with colon, without), base first with and
    // without "@ exp".
    if (r <= 33) e.kind = r <= 31 ? ATOMELT_BASE : ATOMELT_BASEL;
    else if (r <= 35) e.kind = ATOMELT_SEND;
    else if (r <= 37) e.kind = ATOMELT_BCAST;
    else e.kind = ATOMELT_MSG;
    // Even rules have the colon, which moves every later position up by one. Rule 32 reads the
    // name at 3, "@" at 4 and the expression at 5; rule 33 reads them at 2, 3 and 4.
    e.hasColon = (r % 2) == 0;
    e.keyword = tok(t, 1);
    int vidPos = 2;
    if (e.hasColon) {
        e.colon = tok(t, 2);
        vidPos = 3;
    }
    e.vidLeft = t.left(vidPos);
    e.vid = forceVid(t.child(vidPos));
    // Only this kind continues after the name, so vidRight, at, expLeft and exp stay unset for the
    // other kinds.
    if (e.kind == ATOMELT_BASEL) {
        e.vidRight = t.right(vidPos);
        e.at = tok(t, vidPos + 1);
        e.expLeft = t.left(vidPos + 2);
        e.exp = forceExp(t.child(vidPos + 2));
    }
    return e;
}

AtomeltsOptValue forceAtomeltsOpt(const RuleThunk& t) {
    AtomeltsOptValue o;
    if (t.isEmptyRule() || t.rule == 42) return o;
    if (t.rule != 43) wrongRule("atom elements", t);
    o.present = true;
    o.comma = tok(t, 1);
    // The leading comma went to o.comma; the commas between elements go to o.commas, which is
    // therefore one shorter than elems.
    const RuleThunk* cur = &t.child(2);
    while (cur->rule == 41) {
        o.elems.push_back(forceAtomelt(cur->child(1)));
        o.commas.push_back(tok(*cur, 2));
        cur = &cur->child(3);
    }
    if (cur->rule != 40) wrongRule("atom elements", *cur);
    o.elems.push_back(forceAtomelt(cur->child(1)));
    return o;
}

TatomValue forceTatom(const RuleThunk& t) {
    TatomValue a;
    // Direction and left parenthesis stand at positions 1 and 2 in all four forms, so they are
    // read before the rule is examined. An unknown rule is refused only by the switch.
    a.direction = forceDirection(t.child(1));
    a.lparen = tok(t, 2);
    switch (t.rule) {
        case 26:
            a.form = TatomValue::C;
            a.vid = forceVid(t.child(3));
            a.vidLeft = t.left(3);
            a.vidRight = t.right(3);
            a.colon = tok(t, 4);
            a.atoms = forceAtoms(t.child(5));
            // Of the comma at position 6 only the right edge is kept; the type follows it at
            // position 7.
            a.commaRight = t.right(6);
            a.ty = forceTy(t.child(7));
            a.tyLeft = t.left(7);
            a.tyRight = t.right(7);
            a.rparen = tok(t, 8);
            break;
        // The "@" and its expression take positions 4 and 5, so everything after them sits two
        // higher than in rule 26: colon 6 instead of 4, type 9 instead of 7.
        case 27:
            a.form = TatomValue::L;
            a.vid = forceVid(t.child(3));
            a.vidLeft = t.left(3);
            a.vidRight = t.right(3);
            a.at = tok(t, 4);
            a.exp = forceExp(t.child(5));
            a.expLeft = t.left(5);
            a.expRight = t.right(5);
            a.colon = tok(t, 6);
            a.atoms = forceAtoms(t.child(7));
            a.commaRight = t.right(8);
            a.ty = forceTy(t.child(9));
            a.tyLeft = t.left(9);
            a.tyRight = t.right(9);
            a.rparen = tok(t, 10);
            break;
        case 28:
            a.form = TatomValue::GColon;
            a.atoms = forceAtoms(t.child(3));
            a.colon = tok(t, 4);
            a.ty = forceTy(t.child(5));
            a.tyLeft = t.left(5);
            a.elements = forceAtomeltsOpt(t.child(6));
            // The right edge comes from the position itself, so it is set even when the optional
            // elements are absent and a.elements.present is false.
            a.elementsRight = t.right(6);
            a.rparen = tok(t, 7);
            break;
        // Without a colon the right edge of the atoms is recorded instead, and the type, elements
        // and closing parenthesis each sit one position lower than in rule 28.
        case 29:
            a.form = TatomValue::G;
            a.atoms = forceAtoms(t.child(3));
            a.atomsRight = t.right(3);
            a.ty = forceTy(t.child(4));
            a.tyLeft = t.left(4);
            a.elements = forceAtomeltsOpt(t.child(5));
            a.elementsRight = t.right(5);
            a.rparen = tok(t, 6);
            break;
        default: wrongRule("typed atom", t);
    }
    return a;
}

}  // namespace

SconValue forceScon(const RuleThunk& t) {
    SconValue s;
    switch (t.rule) {
        case 91: s.kind = SconValue::Num; break;
        case 92: s.kind = SconValue::Int; break;
        case 93: s.kind = SconValue::Real; break;
        case 94: s.kind = SconValue::Atom; break;
        case 95: s.kind = SconValue::String; break;
        case 96: s.kind = SconValue::Atoms; break;
        default: wrongRule("special constant", t);
    }
    // All six accepted rules keep their token at position 1, so text and region are read once
    // here, after the switch has refused every other rule.
    s.text = SharedText::ofToken(tokenTextAt(t, 1));
    s.left = t.left(1);
    s.right = t.right(1);
    return s;
}

// The kind decides which fields are set: the token form fills text, left and right, the bracketed
// form fills the two brackets and the atom sequence. A reader must test kind first.
AtomsB forceAtoms(const RuleThunk& t) {
    auto a = makePooledErased<AtomsBuilder>();
    switch (t.rule) {
        case 13:
            a->kind = AtomsBuilder::Token;
            a->text = t.text(1);
            a->left = t.left(1);
            a->right = t.right(1);
            return a;
        case 14:
            a->kind = AtomsBuilder::Bracketed;
            a->lbracket = tok(t, 1);
            forceAtomseq(t.child(2), *a);
            a->rbracket = tok(t, 3);
            return a;
        default: wrongRule("atom list", t);
    }
}

AtomslValue forceAtomsl(const RuleThunk& t) {
    AtomslValue l;
    // An empty value keeps the default kind, which sets it apart from rule 19, where the brackets
    // are present but lists is empty as well.
    if (t.isEmptyRule() || t.rule == 17) return l;
    switch (t.rule) {
        case 18: {
            l.kind = AtomslValue::Lists;
            const RuleThunk* cur = &t.child(1);
            // Rule 16 links carry a list, a semicolon and the rest, and rule 15 the last list, so
            // lists is one longer than semicolons.
            while (cur->rule == 16) {
                l.lists.push_back(forceAtoms(cur->child(1)));
                l.semicolons.push_back(tok(*cur, 2));
                cur = &cur->child(3);
            }
            if (cur->rule != 15) wrongRule("atom-list sequence", *cur);
            l.lists.push_back(forceAtoms(cur->child(1)));
            return l;
        }
        case 19:
            l.kind = AtomslValue::Brackets;
            l.lbracket = tok(t, 1);
            l.rbracket = tok(t, 2);
            return l;
        default: wrongRule("atom lists", t);
    }
}

AtexpB forceAtexp(const RuleThunk& t) {
    // Nested expressions recurse through forceExp, and rule 148 calls this function directly, one
    // level for each tilde. The stack is therefore checked on every entry, before anything is
    // allocated.
    ensureStackRoom();
    // Every form is made in place in the value.
    auto b = makePooledErased<AtexpBuilder>();
    // The references that emplace returns below point into this builder and are still used after
    // nested forcing calls. They stay valid because each nested forceAtexp makes a builder of its
    // own; emplacing into v again within a case would break them.
    auto& v = b->v;
    switch (t.rule) {
        case 132: v.emplace<atexp::Scon>(forceScon(t.child(1))); break;
        case 133: {
            atexp::Id& id = v.emplace<atexp::Id>();
            id.op = tok(t, 1);
            id.vidLeft = t.left(2);
            id.vid = forceVid(t.child(2));
            break;
        }
        case 134: {
            atexp::EmptyTuple& e = v.emplace<atexp::EmptyTuple>();
            e.lparenLeft = t.left(1);
            e.rparenRight = t.right(2);
            break;
        }
        case 135: {
            atexp::Tuple& tu = v.emplace<atexp::Tuple>();
            tu.lparenLeft = t.left(1);
            // The elements are forced straight into the node, and the parentheses keep only their
            // left edges.
            forceExptuple(t.child(2), tu.elems);
            tu.rparenLeft = t.left(3);
            break;
        }
        case 136: {
            atexp::Paren& p = v.emplace<atexp::Paren>();
            p.lparen = tok(t, 1);
            p.exp = forceExp(t.child(2));
            p.expLeft = t.left(2);
            p.expRight = t.right(2);
            p.rparenLeft = t.left(3);
            break;
        }
        case 137:
        case 138: {
            // List and Bag are distinct alternatives of the variant, so both arms are cast to
            // their common base to give the conditional one type. Only the chosen arm runs, so
            // only one alternative is made.
            atexp::Elements& e = t.rule == 137 ? static_cast<atexp::Elements&>(v.emplace<atexp::List>())
                                               : static_cast<atexp::Elements&>(v.emplace<atexp::Bag>());
            e.open = tok(t, 1);
            // An empty list leaves e.elems empty, and the open and close tokens alone then give
            // the extent.
            forceExplist(t.child(2), e.elems);
            e.close = tok(t, 3);
            break;
        }
        case 139: keywordForm(t, ATEXP_PRIOR, v.emplace<atexp::Keyword>()); break;
        case 142: keywordForm(t, ATEXP_ANY, v.emplace<atexp::Keyword>()); break;
        case 145: keywordForm(t, ATEXP_ONCE, v.emplace<atexp::Keyword>()); break;
        case 146: keywordForm(t, ATEXP_SENDOC, v.emplace<atexp::Keyword>()); break;
        case 147: keywordForm(t, ATEXP_ONLOC, v.emplace<atexp::Keyword>()); break;
        case 140: {
            // Unlike the forms of keywordForm, this one has two expressions, at positions 3 and 5
            // around the comma, and each keeps both of its edges.
            atexp::Fbase& f = v.emplace<atexp::Fbase>();
            f.keyword = tok(t, 1);
            f.lparen = tok(t, 2);
            f.first = forceExp(t.child(3));
            f.firstLeft = t.left(3);
            f.firstRight = t.right(3);
            f.comma = tok(t, 4);
            f.second = forceExp(t.child(5));
            f.secondLeft = t.left(5);
            f.secondRight = t.right(5);
            f.rparen = tok(t, 6);
            break;
        }
        case 141: {
            atexp::Abase& a = v.emplace<atexp::Abase>();
            a.keyword = tok(t, 1);
            a.lparen = tok(t, 2);
            // The list value may be empty and then has no token positions of its own, so its edges
            // are taken from position 3 of this rule.
            a.atomsl = forceAtomsl(t.child(3));
            a.atomslLeft = t.left(3);
            a.atomslRight = t.right(3);
            a.at = tok(t, 4);
            a.exp = forceExp(t.child(5));
            a.expLeft = t.left(5);
            a.expRight = t.right(5);
            a.rparen = tok(t, 6);
            break;
        }
        case 143: {
            atexp::Msg& m = v.emplace<atexp::Msg>();
            m.keyword = tok(t, 1);
            m.lparen = tok(t, 2);
            // No edges are copied for the atoms here, since the AtomsBuilder carries its own token
            // edges or brackets.
            m.atoms = forceAtoms(t.child(3));
            m.comma = tok(t, 4);
            m.exp = forceExp(t.child(5));
            m.expLeft = t.left(5);
            m.expRight = t.right(5);
            m.rparen = tok(t, 6);
            break;
        }
        case 144: {
            atexp::Get& g = v.emplace<atexp::Get>();
            g.atoms = forceAtoms(t.child(2));
            g.keyword = tok(t, 1);
            break;
        }
        case 148: {
            atexp::Minus& m = v.emplace<atexp::Minus>();
            m.tilde = tok(t, 1);
            m.operandLeft = t.left(2);
            // The operand is itself an atomic expression, so it is forced by this function rather
            // than by forceExp.
            m.operand = forceAtexp(t.child(2));
            break;
        }
        default: wrongRule("atomic expression", t);
    }
    return b;
}

TatomsValue forceTatoms(const RuleThunk& t) {
    TatomsValue out;
    const RuleThunk* cur = &t;
    // The chain ends either in an empty-rule value or in rule 44, so both are tested before the
    // link's children are read. An empty chain gives an empty result, and no separators are
    // recorded.
    while (!cur->isEmptyRule() && cur->rule != 44) {
        if (cur->rule != 45) wrongRule("typed atoms", *cur);
        out.push_back(forceTatom(cur->child(1)));
        cur = &cur->child(2);
    }
    return out;
}

VidsValue forceVids(const RuleThunk& t) {
    VidsValue out;
    const RuleThunk* cur = &t;
    // The last identifier sits in a rule 97 link, so the result has at least one entry, in source
    // order.
    while (cur->rule == 98) {
        out.push_back(forceVid(cur->child(1)));
        cur = &cur->child(2);
    }
    if (cur->rule != 97) wrongRule("identifier list", *cur);
    out.push_back(forceVid(cur->child(1)));
    return out;
}

TypevarseqValue forceTypevarseq(const RuleThunk& t) {
    TypevarseqValue s;
    // A lone variable without parentheses leaves kind, commas and the parenthesis positions at
    // their defaults.
    if (t.rule == 221) {
        s.vars.push_back(tvarAt(t, 1));
        return s;
    }
    if (t.rule != 222) wrongRule("type variable sequence", t);
    s.kind = TypevarseqValue::Seq;
    s.lparenLeft = t.left(1);
    s.rparenLeft = t.left(3);
    const RuleThunk* cur = &t.child(2);
    while (cur->rule == 218) {
        s.vars.push_back(tvarAt(*cur, 1));
        Position comma = cur->left(2);
        // Commas before the last are stored with both ends at their left edge; only the last one,
        // taken from rule 217, keeps its full region. For three variables, commas[0] is such a
        // point and commas[1] a real span.
        s.commas.push_back({comma, comma});
        cur = &cur->child(3);
    }
    // The closing link holds the last two variables with the comma between them, so a
    // parenthesized sequence has at least two variables and one comma fewer than variables.
    if (cur->rule != 217) wrongRule("type variable items", *cur);
    s.vars.push_back(tvarAt(*cur, 1));
    s.commas.push_back(tok(*cur, 2));
    s.vars.push_back(tvarAt(*cur, 3));
    return s;
}

OtypeseqsValue forceOtypeseqs(const RuleThunk& t) {
    OtypeseqsValue out;
    // Rule 229 wraps another value of this kind at position 2, so the call starts again on the
    // inner one and the wrapper's own tokens leave no trace in the result.
    if (t.rule == 229) return forceOtypeseqs(t.child(2));
    // Handles one entry of the list for both the loop and its last link. Rule 225 is a bare type
    // sequence; rule 226 puts a name at position 1 and the sequence at position 3, so name has
    // meaning only when named is true.
    auto item = [&](const RuleThunk& o) {
        OtypeseqValue v;
        if (o.rule == 225) {
            v.typeseq = forceTypeseq(o.child(1));
        } else if (o.rule == 226) {
            v.named = true;
            v.name = o.text(1);
            v.typeseq = forceTypeseq(o.child(3));
        } else {
            wrongRule("overloading type sequence", o);
        }
        out.items.push_back(std::move(v));
    };
    const RuleThunk* cur = &t;
    // Rule 228 links carry an item, a comma and the rest, and rule 227 the last item: three items
    // give two commas.
    while (cur->rule == 228) {
        item(cur->child(1));
        out.commas.push_back(tok(*cur, 2));
        cur = &cur->child(3);
    }
    if (cur->rule != 227) wrongRule("overloading type sequences", *cur);
    item(cur->child(1));
    return out;
}

}  // namespace qx
