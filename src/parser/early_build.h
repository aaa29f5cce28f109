// Building a file's top-level declarations while the parse goes on. The
// declaration list is right-recursive, so without this every declaration's
// deferred value would stay on the parse stack until the end of the file.
// A declaration whose two closing ";" lie in the stack of the window's
// oldest configuration is final: the repair never goes back before that
// configuration, and the only rule that pops those entries is the list's
// own (decs: dec ";" ";" decs), which keeps the very value; its reductions
// end in the acceptance (on EOF) or in an error, whose stack no one keeps
// (the repair starts again from the window). Such a declaration is forced
// and built at once, in the same order and with the same outcome as at
// acceptance (FileBuild), and its deferred value is then hollowed, so that
// its memory goes at once; the list's reductions at the end pass over it.
#pragma once
#include <vector>

#include "parser/accept.h"
#include "parser/lr_tables.h"
#include "parser/parse_stack.h"

namespace qx {

// The states of the top-level list: after a declaration, after its first
// ";" and after its second one; all -1 when the tables do not have the
// shape this relies on (nothing is then built early).
struct TopLevelStates {
    int decNonterminal = -1;
    int specoptNonterminal = -1;
    int dec = -1;
    int firstSemicolon = -1;
    int secondSemicolon = -1;
    int afterList = -1;  // after a declaration's second ";" and the rest of the list
};
const TopLevelStates& topLevelStates();

class EarlyBuild {
public:
    // Made at the start of the file (the counters are those of its start).
    EarlyBuild(TreeBuilder& builders, ActionContext& cells) : run_(builders), cells_(cells) {}
    EarlyBuild(const EarlyBuild&) = delete;
    EarlyBuild& operator=(const EarlyBuild&) = delete;

    // After each shift of the steady parse, with the stack of the window's
    // oldest configuration.
    void oldest(const StackP& s) {
        if (s && s->state == states_.secondSemicolon) settle(s);
    }

    // After a shift onto `state` (outside the trials), with the stack it
    // made: a declaration's second ";" is noted while the entries below it
    // were just made, so that settling it, a window later, need not look
    // down the stack again.
    void shifted(int state, const StackP& s) {
        if (state == states_.secondSemicolon) note(s);
    }

    // Before a reduction of `rule` on the stack `top` with the lookahead
    // `terminal` (in the steady parse or a repair's re-parse, not in a
    // trial): when it is the list rule over a settled declaration, the
    // entry of the oldest declaration it pops, and the reduction passes the
    // rest of the list on with no value of its own, so that the accepted
    // list holds only the declarations not built yet. When the list's
    // reductions on that lookahead go on over every settled declaration
    // below, they are made as one: down to the oldest one settled.
    const StackNode* passedOver(int rule, const StackNode& top, int terminal) {
        if (rule != kListRule || decs_.empty()) return nullptr;
        const StackNode* d = settledUnder(top);
        if (d && lr::actionOfState(states_.afterList, terminal) == lr::LrAction::reduce(kListRule)) return decs_.front();
        return d;
    }
    static constexpr int kListRule = 10;

    // The parse ended: what was kept for settling goes.
    void parseEnded();

    // The parse ended without acceptance: the counters and the infix-error
    // cell as they were at the start of the file, where a parse that built
    // nothing would have left them (the caller restores the fixity scopes).
    void abandon();

    FileBuild& run() { return run_; }
    bool headerDone() const { return header_ != nullptr; }
    const RuleThunk* header() const { return header_.get(); }
    // The number of declarations settled so far.
    size_t settled() const { return decs_.size(); }
    // The value a settled declaration's entry holds once built: one empty
    // value for all, never forced.
    static const ThunkP& builtValue();
    // The stack was not of the expected shape: the declarations built do
    // not follow from it.
    bool broken() const { return broken_; }

private:
    void settle(const StackP& second);
    const StackNode* declarationEntry(const StackNode& second) const;
    void note(const StackP& second);
    // declarationEntry(second), from the notes when second is noted.
    const StackNode* notedDeclaration(const StackNode& second) const;
    const StackNode* settledUnder(const StackNode& list);

    const TopLevelStates& states_ = topLevelStates();
    FileBuild run_;
    ActionContext& cells_;
    ThunkP header_;
    std::vector<const StackNode*> decs_;  // the entries settled, oldest first
    std::vector<const StackNode*> fresh_;  // scratch of settle
    // The second ";" of the newest declaration settled: the next one sits
    // on it.
    StackP lastSecond_;
    // The last few second ";" entries shifted, with their declarations;
    // more than a window holds (a declaration takes at least four tokens).
    struct Noted {
        StackP second;
        const StackNode* dec = nullptr;
    };
    static constexpr size_t kNoted = 8;
    Noted noted_[kNoted];
    size_t nextNote_ = 0;
    bool broken_ = false;
};

}  // namespace qx
