// The inside of one solver run: the environment walk, the unifier and the
// binding of variables, instantiation and generalisation, subtyping. One
// object per run; it holds the settings and the check's counters.
//
// The walk keeps its pending work on an explicit stack, so long chains of
// environments and deep nests of dependency wrappers cost no recursion. Work
// that has to be finished before its caller goes on (a local scope, a
// generalisation point, a file, an environment constraint) runs in a nested
// walk; that recursion follows the nesting of the program.
#pragma once
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "solver/uni_env.h"

namespace qx {

class Solver {
public:
    Solver(SolverSettings& settings, ConstraintCounters& counters) : settings_(settings), counters_(counters) {}

    // Solves env under the labels L; acc is the label of the innermost ENVDEP
    // (the label of an accessor found directly inside it).
    UniEnv walk(const EnvP& env, UniEnv u, const LabelSet& L, int32_t acc = 0);

    [[noreturn]] void raise(ErrorKind kind, LabelSet labels) const;

    // Typing contexts.
    static Tyc appendTyc(Tyc tyc, RunMaps& run, const EnvP& entry, const LabelSet& wrap);

private:
    // The labels are shared by the tasks of one sequence, so that a long
    // chain under the same labels does not copy them once per part.
    // A task is an environment to walk, or a constraint that the unifier
    // handed back (held directly, without an environment around it).
    struct Task {
        EnvP env;
        LabelSet labels;
        int32_t acc;
        std::optional<Constraint> cst;
        Task(EnvP e, LabelSet l, int32_t a, std::optional<Constraint> c) noexcept
            : env(std::move(e)), labels(std::move(l)), acc(a), cst(std::move(c)) {}
        Task(Task&&) noexcept = default;
        Task& operator=(Task&&) noexcept = default;
        // (Inlined where the walk drops each task it took.)
        [[gnu::always_inline]] ~Task() {}
    };
    using Stack = std::vector<Task>;

    // The stacks of the nested walks, one per level, kept for the whole run
    // so that a walk reuses the room an earlier walk at its level grew.
    class StackLease {
    public:
        explicit StackLease(Solver& s) : s_(s) {
            if (s_.depth_ == s_.stacks_.size()) s_.stacks_.push_back(std::make_unique<Stack>());
            st_ = s_.stacks_[s_.depth_++].get();
        }
        ~StackLease() {
            st_->clear();
            --s_.depth_;
        }
        StackLease(const StackLease&) = delete;
        StackLease& operator=(const StackLease&) = delete;
        Stack& stack() { return *st_; }

    private:
        Solver& s_;
        Stack* st_;
    };
    std::vector<std::unique_ptr<Stack>> stacks_;
    size_t depth_ = 0;

    void step(const Task& t, UniEnv& u, Stack& st);
    // A task whose environment is a nest of ENVDEP and ENVDEPS wrappers.
    void labelled(const Task& t, UniEnv& u, Stack& st);
    void push(Stack& st, EnvP env, const LabelSet& L) {
        st.push_back(Task{std::move(env), L, 0, std::nullopt});
    }
    void pushCst(Stack& st, Constraint c, LabelSet L) { st.push_back(Task{nullptr, std::move(L), 0, std::move(c)}); }

    // The arms of the walk.
    void accessor(const Accessor& a, UniEnv& u, const LabelSet& L, int32_t acc, Stack& st);
    // Both take the state over: the typing context they go back to is then
    // held by them alone, so what they append to it is added in place.
    UniEnv local(const EnvLoc& e, UniEnv u, const LabelSet& L, int32_t acc);
    UniEnv generalisationPoint(const EnvPol& e, UniEnv u, const LabelSet& L, int32_t acc);
    void subtyping(const Subtyping& s, UniEnv& u, const LabelSet& L, Stack& st);
    // Its forms (subtyping.cpp): names, sequences (arrows among them), types.
    void subName(const SubNam& s, LabelSet L);
    void subSequence(ItySeqP s1, ItySeqP s2, bool arrow, UniEnv& u, LabelSet L, Stack& st);
    void subSequenceVariable(const ItySeqP& s1, const ItySeqP& s2, UniEnv& u, const LabelSet& L, Stack& st);
    void subSequenceItems(const ItySeqP& s1, const ItySeqP& s2, bool arrow, LabelSet L, Stack& st);
    void subType(ItyP lo, ItyP hi, UniEnv& u, LabelSet L, Stack& st);
    void subTypeVariable(const ItyP& lo, const ItyP& hi, UniEnv& u, const LabelSet& L, Stack& st);
    void subTypeStructure(const ItyP& lo, const ItyP& hi, UniEnv& u, const LabelSet& L, Stack& st);
    void overloadCheck(const EnvOvl& e, const UniEnv& u, const LabelSet& L);
    // The ENVLAB nodes of captured and summarised units.
    void unitSummary(const EnvLab& l, UniEnv& u);
    UnitCheckpoint checkpointOf(const UniEnv& u, bool since = true);
    void captureStart(int32_t unit, const UniEnv& u);
    void captureEnd(int32_t unit, const UniEnv& u);
    // The declarations of a file (so many), with a checkpoint after each
    // (see SolverSettings::capturedFiles).
    UniEnv walkCapturing(const EnvP& list, UniEnv u, const LabelSet& L, int32_t acc, size_t count);

    // Unification of one constraint; structural parts are pushed on st.
    void unify(const Constraint& c, UniEnv& u, LabelSet L, Stack& st);
    void unifyIty(ItyP t1, ItyP t2, UniEnv& u, LabelSet L, Stack& st);
    void unifySeq(ItySeqP s1, ItySeqP s2, UniEnv& u, LabelSet L, Stack& st);
    void unifyNam(ItyConP c1, ItyConP c2, LabelSet L);
    void unifyEnvVar(int32_t v, EnvP env, UniEnv& u, LabelSet L);
    // Solves the equality at once (a nested walk).
    UniEnv unifyNow(const ItyP& a, const ItyP& b, const UniEnv& u, const LabelSet& L);

    // Or-types: a rigid head (a constructed type or an explicit type
    // variable) against an or-type, and two or-types.
    void orAgainstHead(const ItyP& head, const ItyOr& o, UniEnv& u, const LabelSet& L, Stack& st);
    void orAgainstOr(const ItyOr& o1, const ItyOr& o2, UniEnv& u, const LabelSet& L, Stack& st);
    void pushPending(Stack& st, const std::vector<OverloadingConstraint>& pending, const LabelSet& L);

    // Binding of variables, with the occurs check and the equality check.
    void bindItyvar(const ItyP& type, UniEnv& u, const LabelSet& L, int32_t v, EqStatus status, Stack& st);
    void bindItyseqvar(const ItySeqP& seq, UniEnv& u, const LabelSet& L, int32_t v, Stack& st);
    // The status a binding of v must respect, with the labels behind it.
    EqStatus effectiveStatus(const RunMaps& run, int32_t v, EqStatus s, LabelSet& why) const;

    // Scheme instantiation: (constraints of the instance, new state, type).
    struct Instance {
        EnvP env;
        ItyP type;
    };
    Instance instantiate(int32_t label, const Scheme& s, UniEnv& u);

    // Generalisation.
    struct Generalised {
        std::shared_ptr<const IeTyvars> mon;
        ItyP type;
        std::vector<Subtyping> subtypings;
        std::vector<OverloadingConstraint> overloads;
        BoundP bound;
    };
    Generalised generaliseBinding(PolKind k, const UniEnv& u, const ItyP& t);
    UniEnv updateUniEnvEnv(UniEnv u, const EnvP& bindings, const LabelSet& labels, PolKind k);
    IeTyvars monOfTyc(const UniEnv& u);

    // Subtyping bounds of type and sequence variables: r above v (upper) or
    // below it; the constraints that the new bound entails.
    EnvP recordTyvarBound(UniEnv& u, bool upper, int32_t v, const ItyP& r);
    EnvP recordSeqvarBound(UniEnv& u, bool upper, int32_t v, const ItySeqP& s);

    SolverSettings& settings_;
    ConstraintCounters& counters_;
    uint32_t tasksSinceLook_ = 0;  // tasks walked since the abandon word was last read
    struct Capture {
        int32_t unit;
        UnitCheckpoint before;
    };
    std::vector<Capture> captures_;
    size_t filesCaptured_ = 0, unitsCaptured_ = 0;
    bool capturesOff_ = false;  // a file not shaped as its count says
};

// The closing of a type for generalisation (also read by tests).
struct CloseVisited {
    std::set<int32_t> tyvars, seqvars;
};
std::pair<ItyP, std::vector<Subtyping>> closeIty(const ItyP& t, const UniEnv& u, CloseVisited& r, PolKind k,
                                                 const Solver& s);

// Generalisation of a type over the monomorphic variables.
std::pair<ItyP, BoundP> generaliseIty(PolKind k, const ItyP& t, const IeTyvars& mon);
std::pair<ItySeqP, BoundP> generaliseItyseq(PolKind k, const ItySeqP& s, const IeTyvars& mon);

// Fresh structural copies for subtyping; subSide: the variable to be bound is
// the subtype side.
struct FreshCopy {
    EnvP env;
    ItyP type;
};
std::optional<FreshCopy> freshSubIty(const ItyP& t, bool subSide, ConstraintCounters& counters);
struct FreshSeqCopy {
    EnvP env;
    ItySeqP seq;
};
std::optional<FreshSeqCopy> freshSubItyseq(const ItySeqP& s, bool subSide, ConstraintCounters& counters);

}  // namespace qx
