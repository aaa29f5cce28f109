// First-phase values: what forcing a deferred rule value yields, and what
// the tree builders turn into nodes (forcing: parser/actions/force.h;
// building: treebuild/builders.h). Each family is a tagged record defined
// with the actions that make it:
//   expressions          grammar/exp_values.h            (ExpBuilder, MatchValue, ...)
//   atomic expressions   grammar/atexp_values.h          (AtexpBuilder, AtomsBuilder, ...)
//   declarations, bindings, patterns, types
//                        grammar/dec_values.h            (DecBuilder, BindBuilder, PatBuilder,
//                                                         AtpatBuilder, TyBuilder, ...)
// Values are immutable and shared; children are held by shared pointer
// with plain counts (a parse runs on one thread).
#pragma once
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/pool.h"
#include "base/small_list.h"
#include "lexer/terminals.h"
#include "syntax/region.h"
#include "syntax/term.h"

namespace qx {

struct ExpBuilder;
struct AtexpBuilder;
struct PatBuilder;
struct AtpatBuilder;
struct BindBuilder;
struct DecBuilder;
struct TyBuilder;
struct AtomsBuilder;
using ExpB = SharedErased<const ExpBuilder>;
using AtexpB = SharedErased<const AtexpBuilder>;
using PatB = SharedErased<const PatBuilder>;
using AtpatB = SharedErased<const AtpatBuilder>;
using BindB = SharedErased<const BindBuilder>;
using DecB = SharedErased<const DecBuilder>;
using TyB = SharedErased<const TyBuilder>;
using AtomsB = SharedErased<const AtomsBuilder>;

// The text of a token, shared with the token, or a fixed word of the
// grammar: copies share it, so forcing copies no characters.
class SharedText {
public:
    SharedText() = default;
    // A text of its own, copied once into a shared block.
    SharedText(std::string s) : hold_(makePooled<const std::string>(std::move(s))), view_(*hold_) {}
    SharedText(const char* s) : SharedText(std::string(s)) {}
    static SharedText ofToken(TokenText t) {
        SharedText s;
        s.view_ = *t;
        s.hold_ = std::move(t);
        return s;
    }
    // A word whose characters outlive every value (a literal).
    static SharedText fixed(std::string_view w) {
        SharedText s;
        s.view_ = w;
        return s;
    }

    std::string_view view() const { return view_; }
    bool empty() const { return view_.empty(); }
    // The token's text this views; null for a fixed word.
    const TokenText& token() const { return hold_; }
    operator std::string_view() const { return view_; }
    operator std::string() const { return std::string(view_); }
    friend bool operator==(const SharedText& a, std::string_view b) { return a.view_ == b; }

private:
    TokenText hold_;         // null for a fixed word
    std::string_view view_;  // into *hold_, or the fixed word
};

// An identifier, or a reserved word used as an identifier. For a word,
// `text` is the word itself ("=", "*", "+", "msg", "base", "send",
// "broadcast", "internal", "input", "output").
struct VidValue {
    enum Kind : uint8_t { Plain, Word } kind = Plain;
    SharedText text;
    Position left, right;
};
// An `ident`: a plain identifier or one of the seven words.
using IdentValue = VidValue;

// One item of an unresolved infix expression or pattern.
struct ExpItem {
    enum Kind : uint8_t { Word, Atexp, Atpat } kind = Word;
    SharedText word;   // Word: the identifier or operator text
    Region region;     // the word's token region, or the operand's extent
    AtexpB atexp;      // Atexp
    AtpatB atpat;      // Atpat

    ExpItem() = default;
    // A word item.
    ExpItem(SharedText w, Region r) : word(std::move(w)), region(r) {}
    // A word item of the given token text.
    static ExpItem ofToken(TokenText t, Region r) { return {SharedText::ofToken(std::move(t)), r}; }
};
// The items of one sequence, in source order; short ones stay inline.
using ExpItems = SmallList<ExpItem, 3>;
using PatItems = SmallList<ExpItem, 2>;

// The forced "specification" header. `form` is the rule that made it:
// 4 (one name), 3 (one name and ";;"), 5 or 6 (two names, the second in
// parentheses, with or without ";;"). Fields a form does not hold stay
// default.
struct HeaderValue {
    static constexpr int kClosed = 3, kSingle = 4, kPairedClosed = 5, kPaired = 6;
    int form = kSingle;
    Position specLeft, specRight;
    VidValue a;
    Position aLeft, aRight;
    Position semicolonLeft;  // form 3: the first ";" after the name
    Position lparenLeft, lparenRight;
    VidValue b;
    Position bLeft, bRight;
    Position rparenLeft;
};

// A file's closing main expression after forcing.
struct MainValue {
    ExpB exp;
    Position mainLeft, expLeft, mainRight;
};

}  // namespace qx
