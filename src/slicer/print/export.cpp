/*
 * Turns a term tree back into specification text by recursive descent, appending to one string.
 * node() checks a term's child count against its kind, then hands it to one of four printers
 * chosen by the form of the kind; these add the fixed words and call node() or list() for the
 * children. Because the count is checked first, the printers index children without testing. A
 * term that fails the check, or that no printer handles, has its debug text written to the
 * caller's stream, and the call ends by raising. splitAtoms() and escapeConstant() prepare the
 * values of atom lists and constants.
 */
#include "slicer/print/export.h"

#include <ostream>

#include "base/depth_guard.h"
#include "base/format.h"
#include "base/messages.h"

namespace qx {

namespace {

// The dots belong to the brackets as well as standing between children, so a hole over a and b
// prints as ⟨..a..b..⟩.
constexpr std::string_view kHoleOpen = "\xE2\x9F\xA8..";   // ⟨..
constexpr std::string_view kHoleClose = "..\xE2\x9F\xA9";  // ..⟩

// How many children a kind takes.
constexpr int kAny = -1;        // any number, none included
// Both markers are negative, so neither can be taken for a real child count.
constexpr int kOneOrMore = -2;  // the composition alone

// The printers below rely on this table: a kind listed with 3 may read c[0] to c[2] and no
// further. When a printer starts to read another child, the count here must change with it, and a
// kind left out here is refused by knownShape() even if a printer handles it.
int childrenOfKind(uint8_t kind) {
    switch (static_cast<TermKind>(kind)) {
    case PROG_P: case FILE_F: case DOTS_D:
    case ARGS_LSEQ: case ARGS_PSEQ: case PARAM_P:
    case TYPESEQSET_SET: case TYPESEQ_SEQ: case TYPEVARSEQ_SEQ:
    case DEC_IMPORT: case DEC_MSGS: case ATOMELTS_ELTS:
    case ATEXP_BAG: case ATEXP_LIST: case ATEXP_TUPLE:
    case ATOMSL_L: case ATOMSL_S: case MATCH_M:
    case ATPAT_TUPLE: case ATPAT_LIST: case TYPE_TUPLE:
        return kAny;
    // composition() reads c[0] without a test, so an empty one must be refused here.
    case EXP_COMP:
        return kOneOrMore;
    // These print a fixed word, their value or nothing at all.
    case ARGS_EM: case TYPESEQ_EM: case TYPEVARSEQ_EM: case DEC_PARSE:
    case ATOMS_WILD: case ATOMS_LIST: case ATOMS_ATOMS: case CASEPAT_EMBAG:
    case ATPAT_LWILD: case ATPAT_WILD:
    case ID_TYVAR: case ID_TYCON: case ID_VID:
    case SCON_STRING: case SCON_ATOMS: case SCON_ATOM: case SCON_REAL: case SCON_INT:
        return 0;
    case OTYPESEQ_NAM: case OTYPESEQ_UNM: case TYPESEQ_ONE: case TYPEVARSEQ_ONE:
    case DEC_MAIN: case DEC_INFIX: case DEC_TYPEOF: case DEC_LETR: case DEC_LET:
    case ATOMELT_MSG: case ATOMELT_BCAST: case ATOMELT_SEND: case ATOMELT_BASE:
    case CASEPAT_PAT: case CASEPAT_ONEBAG:
    case ATEXP_MINUS: case ATEXP_ONLOC: case ATEXP_SENDOC: case ATEXP_ONCE: case ATEXP_GET:
    case ATEXP_ANY: case ATEXP_PRIOR: case ATEXP_PAREN: case ATEXP_SCON: case ATEXP_ID:
    case EXP_QUOT: case EXP_ATEXP:
    case PAT_ATPAT: case ATPAT_STRUC: case ATPAT_PAREN: case ATPAT_SCON: case ATPAT_ID:
    case TYPE_PAREN: case TYPE_VAR: case TYPEVAR_VAR:
        return 1;
    case DEC_SPEC: case BIND_PAT: case DEC_PARAM: case ATOMELT_BASEL:
    case CASEPAT_MSG: case ATEXP_MSG: case ATEXP_ABASE: case ATEXP_BASE:
    case EXP_CASE: case EXP_MBIND: case EXP_WHERE: case EXP_LETR: case EXP_LET:
    case EXP_OP: case EXP_APP: case EXP_LAMBDA: case EXP_TYPED: case EXP_AND: case EXP_OR:
    case MRULE_M: case PAT_APP: case PAT_CONS: case PAT_TYPED:
    case TYPE_DEP: case TYPE_TYCON: case TYPE_DISJU: case TYPE_ARROW:
        return 2;
    case ARG_A: case BIND_DEC: case DEC_TYFUN: case DEC_TYCON: case DEC_TYPARAM:
    case DEC_CONS: case TATOM_G: case TATOM_C: case EXP_BINDING: case EXP_ITE:
        return 3;
    case BIND_IOP: case BIND_TDEC: case DEC_EQTYCON: case DEC_ETPARAM: case TATOM_L:
        return 4;
    case BIND_TIOP: case DEC_OCONS:
        return 5;
    }
    return kAny - 10;  // a byte that names no kind: never a known shape
}

// Only the number of children is judged, not their kinds: an EXP_APP over two types passes and
// prints both.
bool knownShape(const Term& t) {
    int want = childrenOfKind(t.kind);
    size_t n = t.children.size();
    if (want == kAny) return true;
    if (want == kOneOrMore) return n >= 1;
    // The sign is tested before the cast, since a negative count would turn into a huge unsigned
    // one.
    return want >= 0 && n == static_cast<size_t>(want);
}

// Holds a reference to the caller's string and a pointer to its stream, so it must not outlive
// them; the export functions make one temporary per call. Text is only appended, except in two
// places that cut back an opening whose content turned out empty.
class Printer {
public:
    // The dump of a node of unknown shape goes to exactly one of the streams.
    Printer(std::string& text, OutStream* out, std::ostream* os) : s_(text), out_(out), os_(os) {}

    // The recursion goes as deep as the tree, so stack room is asked for at every level, before
    // any other work.
    void node(const Term& t) {
        ensureStackRoom();
        // unexpected() does not return, so past this line the child count fits the kind.
        if (!knownShape(t)) unexpected(t);
        // By form; each printer ends in unexpected() for a kind it does not print.
        switch (classOfKind(t.kind)) {
        case Cls::PROG: case Cls::FILE: case Cls::DOTS: case Cls::ID: case Cls::SCON: case Cls::TYPEVAR:
            leaf(t);
            return;
        case Cls::ARGS: case Cls::ARG: case Cls::PARAM: case Cls::BIND: case Cls::TYPESEQSET:
        case Cls::OTYPESEQ: case Cls::TYPESEQ: case Cls::TYPEVARSEQ: case Cls::DEC: case Cls::ATOMELTS:
        case Cls::ATOMELT: case Cls::TATOM:
            declaration(t);
            return;
        case Cls::ATEXP: case Cls::EXP:
            expression(t);
            return;
        case Cls::ATOMSL: case Cls::ATOMS: case Cls::CASEPAT: case Cls::MATCH: case Cls::MRULE:
        case Cls::PAT: case Cls::ATPAT: case Cls::TYPE:
            matchPatternOrType(t);
            return;
        }
        unexpected(t);
    }

    // The separator goes before every term but the first, whatever the terms print: with "; " the
    // terms a, an empty one and b give "a; ; b".
    void list(std::string_view sep, const TermList& terms) {
        for (size_t i = 0; i < terms.size(); ++i) {
            if (i) s_ += sep;
            node(*terms[i]);
        }
    }

private:
    // The program, files, holes and leaves.
    void leaf(const Term& t) {
        const TermList& c = t.children;
        switch (static_cast<TermKind>(t.kind)) {
        // Each non-empty file already ends in a line break, so the separator leaves a blank line
        // between two of them. An empty program prints as a single line break.
        case PROG_P: list("\n", c); s_ += '\n'; return;
        case FILE_F:
            list(";;\n", c);
            // list() puts ";;" only between declarations, so the last one gets its own here: d1
            // and d2 give "d1;;\nd2;;\n". An empty file prints nothing.
            if (!c.empty()) s_ += ";;\n";
            return;
        case DOTS_D:
            // Going through the two bracket constants would give four dots, so the childless hole
            // is written whole with two.
            if (c.empty()) {
                s_ += "\xE2\x9F\xA8..\xE2\x9F\xA9";
                return;
            }
            s_ += kHoleOpen;
            list("..", c);
            s_ += kHoleClose;
            return;
        // Names and numbers are copied as they stand; only the quoted constants below are escaped.
        case ID_VID: case ID_TYCON: case ID_TYVAR: case SCON_INT: case SCON_REAL:
            s_ += t.value;
            return;
        case TYPEVAR_VAR: node(*c[0]); return;
        // The three constants differ only in their delimiters. escapeConstant() escapes both the
        // double quote and the backquote, so one function serves them all.
        case SCON_STRING: s_ += '"'; s_ += escapeConstant(t.value); s_ += '"'; return;
        case SCON_ATOM: s_ += '`'; s_ += escapeConstant(t.value); s_ += '`'; return;
        case SCON_ATOMS: s_ += "``"; s_ += escapeConstant(t.value); s_ += "``"; return;
        default: break;
        }
        unexpected(t);
    }

    // Declarations (the header among them) and their parts.
    void declaration(const Term& t) {
        const TermList& c = t.children;
        switch (static_cast<TermKind>(t.kind)) {
        case DEC_SPEC: {
            s_ += "specification ";
            node(*c[0]);
            // before marks where " (" begins and start where the arguments begin. If the second
            // child adds nothing, the size still equals start and the opening is cut off again, so
            // a name n with ARGS_EM gives "specification n". The length decides, not the child's
            // kind.
            size_t before = s_.size();
            s_ += " (";
            size_t start = s_.size();
            node(*c[1]);
            if (s_.size() == start) s_.resize(before);
            else s_ += ')';
            return;
        }
        case ARGS_LSEQ: s_ += '['; list("; ", c); s_ += ']'; return;
        case ARGS_PSEQ: s_ += '('; list("; ", c); s_ += ')'; return;
        // Only the node itself vanishes; the parent's spaces stay. A BIND_DEC whose second child
        // is one of these has two spaces before the equals sign.
        case ARGS_EM: case TYPESEQ_EM: case TYPEVARSEQ_EM: return;
        case ARG_A: node(*c[0]); node(*c[1]); s_ += " : "; node(*c[2]); return;
        case PARAM_P: list(" ", c); return;
        // With value "L" and children f, x, y, t, e this gives "infix f (x, y) : t = e".
        case BIND_TIOP:
            fixity(t, msg::unknowFixity);
            node(*c[0]); s_ += " ("; node(*c[1]); s_ += ", "; node(*c[2]);
            s_ += ") : "; node(*c[3]); s_ += " = "; node(*c[4]);
            return;
        case BIND_IOP:
            fixity(t, msg::unknowFixity);
            node(*c[0]); s_ += " ("; node(*c[1]); s_ += ", "; node(*c[2]);
            s_ += ") = "; node(*c[3]);
            return;
        case BIND_PAT: node(*c[0]); s_ += " = "; node(*c[1]); return;
        case BIND_TDEC:
            node(*c[0]); s_ += ' '; node(*c[1]); s_ += " : "; node(*c[2]);
            s_ += " = "; node(*c[3]);
            return;
        case BIND_DEC: node(*c[0]); s_ += ' '; node(*c[1]); s_ += " = "; node(*c[2]); return;
        case TYPESEQSET_SET: s_ += '{'; list(", ", c); s_ += '}'; return;
        // The name is held in the term's value, which is why one child is enough.
        case OTYPESEQ_NAM: s_ += t.value; s_ += " : "; node(*c[0]); return;
        case OTYPESEQ_UNM: case TYPESEQ_ONE: case TYPEVARSEQ_ONE: node(*c[0]); return;
        case TYPESEQ_SEQ: case TYPEVARSEQ_SEQ: s_ += '('; list(", ", c); s_ += ')'; return;
        case DEC_IMPORT: s_ += "import "; list(" ", c); return;
        case DEC_MAIN: s_ += "main "; node(*c[0]); return;
        // Fails with a different message constant than the two infix bindings do.
        case DEC_INFIX: fixity(t, msg::unknownFixity); node(*c[0]); return;
        case DEC_TYPEOF: s_ += "typeof?("; node(*c[0]); s_ += ')'; return;
        case DEC_PARSE: s_ += "parsing_error"; return;
        case DEC_MSGS: s_ += "MSGS "; list(" ", c); return;
        case DEC_TYFUN:
            s_ += "type "; node(*c[0]); s_ += ' '; node(*c[1]); s_ += " = "; node(*c[2]);
            return;
        case DEC_EQTYCON: case DEC_ETPARAM:
            s_ += t.kind == DEC_EQTYCON ? "cons " : "parameter ";
            node(*c[0]); s_ += ' '; node(*c[1]); s_ += ", "; node(*c[2]);
            s_ += " : "; node(*c[3]);
            return;
        case DEC_TYCON: case DEC_TYPARAM: case DEC_CONS:
            s_ += t.kind == DEC_TYPARAM ? "parameter " : "cons ";
            node(*c[0]); s_ += ' '; node(*c[1]); s_ += " : "; node(*c[2]);
            return;
        case DEC_PARAM: s_ += "parameter "; node(*c[0]); s_ += " : "; node(*c[1]); return;
        case DEC_OCONS:
            s_ += "cons "; node(*c[0]); s_ += ' '; node(*c[1]); s_ += " : "; node(*c[2]);
            s_ += " with "; node(*c[3]); s_ += " in "; node(*c[4]);
            return;
        case DEC_LETR: s_ += "letrec "; node(*c[0]); return;
        case DEC_LET: s_ += "let "; node(*c[0]); return;
        case ATOMELTS_ELTS: {
            // The leading separator stands only before a non-empty join.
            size_t before = s_.size();
            s_ += ", ";
            size_t start = s_.size();
            list(", ", c);
            // Emptiness is judged by length. No children, or a single one that prints nothing,
            // leaves the size at start and the separator is dropped; two that print nothing still
            // have a ", " between them, so the text stays.
            if (s_.size() == start) s_.resize(before);
            return;
        }
        case ATOMELT_MSG: s_ += "msg : "; node(*c[0]); return;
        case ATOMELT_BCAST: s_ += "broadcast : "; node(*c[0]); return;
        case ATOMELT_SEND: s_ += "send : "; node(*c[0]); return;
        case ATOMELT_BASEL: s_ += "base : "; node(*c[0]); s_ += " @ "; node(*c[1]); return;
        case ATOMELT_BASE: s_ += "base : "; node(*c[0]); return;
        // No separator is written before the third child, because an ATOMELTS_ELTS node brings its
        // own leading ", " or prints nothing. With value v, children x and t and an empty third,
        // the result is "v(x : t)".
        case TATOM_G:
            s_ += t.value; s_ += '('; node(*c[0]); s_ += " : "; node(*c[1]); node(*c[2]);
            s_ += ')';
            return;
        case TATOM_L:
            s_ += t.value; s_ += '('; node(*c[0]); s_ += " @ "; node(*c[1]); s_ += " : ";
            node(*c[2]); s_ += " , "; node(*c[3]); s_ += ')';
            return;
        case TATOM_C:
            s_ += t.value; s_ += '('; node(*c[0]); s_ += " : "; node(*c[1]); s_ += " , ";
            node(*c[2]); s_ += ')';
            return;
        default: break;
        }
        unexpected(t);
    }

    // Expressions.
    void expression(const Term& t) {
        const TermList& c = t.children;
        switch (static_cast<TermKind>(t.kind)) {
        case ATEXP_MINUS: s_ += '~'; node(*c[0]); return;
        case ATEXP_ONLOC: wrapped("OnLoc(", *c[0], ")"); return;
        case ATEXP_SENDOC: wrapped("Send(", *c[0], ")"); return;
        case ATEXP_ONCE: wrapped("Once(", *c[0], ")"); return;
        case ATEXP_GET: s_ += "get "; node(*c[0]); return;
        case ATEXP_MSG: s_ += "MSG("; node(*c[0]); s_ += ','; node(*c[1]); s_ += ')'; return;
        case ATEXP_ANY: wrapped("any(", *c[0], ")"); return;
        // Both kinds give the same text, so the output does not tell them apart.
        case ATEXP_ABASE: case ATEXP_BASE:
            s_ += "Base("; node(*c[0]); s_ += ','; node(*c[1]); s_ += ')';
            return;
        case ATEXP_PRIOR: wrapped("Prior(", *c[0], ")"); return;
        case ATEXP_BAG: s_ += '{'; list("; ", c); s_ += '}'; return;
        case ATEXP_LIST: s_ += '['; list("; ", c); s_ += ']'; return;
        // Parentheses come from nodes such as this one; none are added for precedence. An EXP_APP
        // whose first child is a bare EXP_OP prints flat, as "a + b c".
        case ATEXP_PAREN: wrapped("(", *c[0], ")"); return;
        case ATEXP_TUPLE: s_ += '('; list(", ", c); s_ += ')'; return;
        case ATEXP_SCON: case ATEXP_ID: case EXP_ATEXP: node(*c[0]); return;
        case EXP_QUOT: node(*c[0]); s_ += "/~"; return;
        case EXP_CASE: s_ += "case "; node(*c[0]); s_ += ' '; node(*c[1]); return;
        case EXP_COMP: composition(t); return;
        case EXP_MBIND: node(*c[0]); s_ += " >>= "; node(*c[1]); return;
        case EXP_BINDING:
            node(*c[0]); s_ += " >> "; node(*c[1]); s_ += " >> "; node(*c[2]);
            return;
        case EXP_WHERE: node(*c[0]); s_ += " where "; node(*c[1]); return;
        // The body starts on a new line and is followed by a line break, so whatever the parent
        // adds next begins a line of its own.
        case EXP_LETR: case EXP_LET:
            s_ += t.kind == EXP_LETR ? "letrec " : "let ";
            node(*c[0]); s_ += " in\n"; node(*c[1]); s_ += '\n';
            return;
        // The operator is the term's value and the children are its two operands.
        case EXP_OP: node(*c[0]); s_ += ' '; s_ += t.value; s_ += ' '; node(*c[1]); return;
        case EXP_APP: node(*c[0]); s_ += ' '; node(*c[1]); return;
        case EXP_ITE:
            s_ += "if "; node(*c[0]); s_ += "\n then "; node(*c[1]); s_ += "\n else ";
            node(*c[2]);
            return;
        case EXP_LAMBDA: s_ += '\\'; node(*c[0]); s_ += '.'; node(*c[1]); return;
        case EXP_TYPED: node(*c[0]); s_ += " : "; node(*c[1]); return;
        case EXP_AND: node(*c[0]); s_ += " & "; node(*c[1]); return;
        case EXP_OR: node(*c[0]); s_ += " or "; node(*c[1]); return;
        default: break;
        }
        unexpected(t);
    }

    // Matches, patterns, types and atom lists.
    void matchPatternOrType(const Term& t) {
        const TermList& c = t.children;
        switch (static_cast<TermKind>(t.kind)) {
        case ATOMSL_L: s_ += '['; list("; ", c); s_ += ']'; return;
        case ATOMSL_S: list("; ", c); return;
        case ATOMS_WILD: case ATPAT_WILD: s_ += '_'; return;
        // splitAtoms() returns at least one atom, so format() gets a list of one empty atom for an
        // empty value, not an empty list.
        case ATOMS_LIST:
            s_ += format(splitAtoms(t.value), ";", FormatStyle::BackQuoted, "]", "[");
            return;
        case ATOMS_ATOMS:
            s_ += format(splitAtoms(t.value), " ", FormatStyle::S0, "``", "``");
            return;
        case CASEPAT_PAT: case PAT_ATPAT: case ATPAT_SCON: case ATPAT_ID: case TYPE_VAR:
            node(*c[0]);
            return;
        case CASEPAT_MSG: s_ += "MSG("; node(*c[0]); s_ += ','; node(*c[1]); s_ += ')'; return;
        case CASEPAT_ONEBAG: wrapped("{", *c[0], "}"); return;
        case CASEPAT_EMBAG: s_ += "{}"; return;
        case MATCH_M: list(" ", c); return;
        case MRULE_M: s_ += "of "; node(*c[0]); s_ += " => "; node(*c[1]); return;
        case PAT_APP: node(*c[0]); s_ += ' '; node(*c[1]); return;
        case PAT_CONS: node(*c[0]); s_ += ' '; s_ += t.value; s_ += ' '; node(*c[1]); return;
        case PAT_TYPED: node(*c[0]); s_ += " : "; node(*c[1]); return;
        case ATPAT_TUPLE: s_ += '('; list(", ", c); s_ += ')'; return;
        case ATPAT_STRUC: s_ += "struct:"; node(*c[0]); return;
        case ATPAT_PAREN: wrapped("(", *c[0], ")"); return;
        case ATPAT_LIST: s_ += '['; list("; ", c); s_ += ']'; return;
        case ATPAT_LWILD: s_ += '@'; return;
        case TYPE_DEP: node(*c[0]); s_ += ':'; node(*c[1]); return;
        case TYPE_PAREN: wrapped("(", *c[0], ")"); return;
        // The arguments stand before the constructor.
        case TYPE_TYCON: node(*c[1]); s_ += ' '; node(*c[0]); return;
        // No parentheses are added, so a tuple that needs them must sit under a TYPE_PAREN. An
        // empty tuple prints nothing.
        case TYPE_TUPLE: list(" * ", c); return;
        case TYPE_DISJU: node(*c[0]); s_ += " + "; node(*c[1]); return;
        case TYPE_ARROW: node(*c[0]); s_ += " -> "; node(*c[1]); return;
        default: break;
        }
        unexpected(t);
    }

    void wrapped(std::string_view open, const Term& child, std::string_view close) {
        s_ += open;
        node(child);
        s_ += close;
    }

    // The fixity word of an infix declaration or binding, judged before any
    // child is printed.
    void fixity(const Term& t, const msg::FixedImpossible& failure) {
        // The value must be exactly one of these two letters. Anything else, an empty value
        // included, raises without the debug dump that unexpected() writes.
        if (t.value == "L") s_ += "infix ";
        else if (t.value == "R") s_ += "infixr ";
        else failure.raise();
    }

    // The value is a set of letters whose order does not matter. 'C' wins over 'F' for the opening
    // bar, and "@|" is used when both are absent. For value "CPO" and children p, a, b, i, argsEnd
    // is 3 and the text is "p|a;b;Prior(self)?i|".
    void composition(const Term& t) {
        const std::string_view v = t.value;
        auto has = [&](char letter) { return v.find(letter) != std::string::npos; };
        const TermList& c = t.children;
        bool initial = has('O');
        // With 'O' the last child is set apart from the arguments. knownShape() promises only one
        // child, and with just one, c.back() would be c[0] and be printed twice.
        if (initial && c.size() < 2) msg::impossible.raise();
        size_t argsEnd = initial ? c.size() - 1 : c.size();
        node(*c[0]);
        s_ += has('C') ? "|" : has('F') ? "^|" : "@|";
        // c[0] is already printed, so the arguments start at 1 and the first of them takes no
        // semicolon.
        for (size_t i = 1; i < argsEnd; ++i) {
            if (i > 1) s_ += ';';
            node(*c[i]);
        }
        if (has('P')) s_ += ";Prior(self)";
        if (initial) {
            s_ += '?';
            node(*c.back());
        }
        s_ += '|';
    }

    // Flushes before raising, so the dump has been handed on by the time the failure travels up.
    // Being noreturn, it lets the printers break out of their switches and end here without a
    // return.
    [[noreturn]] void unexpected(const Term& t) {
        if (out_) {
            out_->write(toString_term(t));
            out_->flush();
        } else {
            *os_ << toString_term(t);
            os_->flush();
        }
        msg::wrongTermFormat.raise();
    }

    std::string& s_;
    // out_ is tested first, and os_ is used untested when it is null, so one of the two must be
    // set.
    OutStream* out_;
    std::ostream* os_;
};

}  // namespace

// The stream serves only the failure dump; writing the returned text is up to the caller. When
// printing fails, the text built so far is dropped with the local string.
std::string exportTerm(const Term& t, OutStream& out) {
    std::string text;
    Printer(text, &out, nullptr).node(t);
    return text;
}

std::string exportTerm(const Term& t, std::ostream& out) {
    std::string text;
    Printer(text, nullptr, &out).node(t);
    return text;
}

// Starts at list(), so the shape check applies to each term but there is no enclosing node to
// check. An empty list gives an empty string.
std::string exportList(std::string_view sep, const TermList& terms, OutStream& out) {
    std::string text;
    Printer(text, &out, nullptr).list(sep, terms);
    return text;
}

// Gives one atom more than there are cuts: "a```b" yields "a" and "b", "a```" yields "a" and an
// empty atom, and an empty text yields one empty atom. In a run of four backquotes the first three
// cut and the fourth opens the next atom.
std::vector<std::string> splitAtoms(std::string_view text) {
    std::vector<std::string> atoms;
    std::string current;
    size_t i = 0;
    while (i < text.size()) {
        // compare() looks only at what is left of the text, so one or two backquotes at the end do
        // not match and are kept as ordinary characters.
        if (text.compare(i, 3, "```") == 0) {
            atoms.push_back(std::move(current));
            // A moved-from string has unspecified content, so it must be cleared before it is
            // filled again.
            current.clear();
            i += 3;
        } else {
            current += text[i++];
        }
    }
    // The last atom has no cut after it and is added here.
    atoms.push_back(std::move(current));
    return atoms;
}

// Works on bytes, not characters: a two-byte UTF-8 letter with bytes 195 and 169 comes out as
// \195\169.
std::string escapeConstant(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char ch : value) {
        // Plain char may be signed. Without this cast, bytes from 128 up could be negative and
        // fall into the control character branch.
        auto b = static_cast<unsigned char>(ch);
        switch (b) {
        case '"': out += "\\\""; continue;
        case '`': out += "\\`"; continue;
        case '\\': out += "\\\\"; continue;
        case 7: out += "\\a"; continue;
        case 8: out += "\\b"; continue;
        case 9: out += "\\t"; continue;
        case 10: out += "\\n"; continue;
        case 11: out += "\\v"; continue;
        case 12: out += "\\f"; continue;
        case 13: out += "\\r"; continue;
        default: break;
        }
        if (b >= 32 && b <= 126) {
            out += ch;
        } else if (b < 32) {
            // A control byte is shown as the character 64 above it, so byte 1 gives \^A and byte 0
            // gives \^@.
            out += "\\^";
            out += static_cast<char>(b + 64);
        } else {
            // Only 127 to 255 get here, so there are always three digits: 195 gives 1, then 19 %
            // 10 = 9, then 5.
            out += '\\';
            out += static_cast<char>('0' + b / 100);
            out += static_cast<char>('0' + b / 10 % 10);
            out += static_cast<char>('0' + b % 10);
        }
    }
    return out;
}

}  // namespace qx
