// Subtyping only widens what is typable: every program that checks, passes
// the sanity pass and converts without subtyping does the same with it, and
// the programs whose types would have to hold themselves stay circular.
#include <gtest/gtest.h>

#include "../slicer/slicer_helpers.h"
#include "base/failures.h"
#include "check_process.h"

namespace qx {
namespace {

struct Verdict {
    bool typable = false, sane = false, converted = false;
    std::string failure;  // an internal failure of any step
};

Verdict verdictOf(const std::string& file, bool subtyping) {
    Verdict v;
    try {
        test::Process p;
        v.typable = p.check(file, false, subtyping).ok;
        if (!v.typable) return v;
        const SlicerResult sane = p.check(file, true, subtyping);
        v.sane = sane.ok;
        if (!v.sane) return v;
        v.converted = !p.convertChecked(sane, file, subtyping).empty();
    } catch (const Impossible& e) {
        v.failure = "Impossible: " + e.message;
    } catch (const Unimplemented& e) {
        v.failure = "Unimplemented: " + e.message;
    }
    return v;
}

TEST(SubtypingVerdicts, TypableProgramsStayTypableSaneAndConvertible) {
    const char* const programs[] = {
        // higher-order functions
        "let t f x = f (f x) ;; let it = t (\\y. y) 1 ;;",
        "let twice f x = f (f x) ;; let it = twice twice ;; let n = it (\\y. y + 1) 0 ;;",
        "let compose f g x = f (g x) ;; let it = compose (\\x. x + 1) (\\y. y) ;;",
        "let app f x = f x ;; let it = app app (\\x. x) 3 ;;",
        "let k x y = x ;; let it = k k k k ;;",
        "let c f = f (\\x. x) ;; let it = c (\\g. g 1) ;;",
        "let m = \\x. \\y. x y y ;; let it = m (\\a. \\b. a + b) ;;",
        // injections
        "let it = inl (\\x. x) ;;",
        "let it = inr (\\x. x + 1) ;;",
        "let it = [inl 1; inr true] ;;",
        // lists
        "let l = [1; 2; 3] ;; let m = [[1]; []] ;;",
        "let h = \\w. [w; w] ;; let it = h 1 ;;",
        "let d x = [x] ;; let it = d d ;;",
        // tuples
        "let p = (1, true) ;; let q = fst p ;;",
        "let s x = (x, x) ;; let it = s s ;;",
        "let e f = (f 1, f 2) ;; let it = e (\\x. x) ;;",
    };
    test::ScratchDir dir;
    for (const char* text : programs) {
        const std::string file = dir.write("prog.vrx", std::string(text) + "\n");
        const Verdict plain = verdictOf(file, false);
        ASSERT_TRUE(plain.typable && plain.sane && plain.converted) << text << "\n" << plain.failure;
        const Verdict sub = verdictOf(file, true);
        EXPECT_EQ(sub.failure, "") << text;
        EXPECT_TRUE(sub.typable && sub.sane && sub.converted) << text;
    }
}

TEST(SubtypingVerdicts, TypesThatHoldThemselvesStayCircular) {
    const char* const programs[] = {
        "let a f = f f ;;",
        "letrec f x = f [x] ;;",
        "letrec g x = g (x, x) ;;",
        "let y f = (\\x. f (x x)) (\\x. f (x x)) ;;",
    };
    test::ScratchDir dir;
    for (const char* text : programs) {
        const std::string file = dir.write("prog.vrx", std::string(text) + "\n");
        for (bool subtyping : {false, true}) {
            const Verdict v = verdictOf(file, subtyping);
            EXPECT_EQ(v.failure, "") << text;
            EXPECT_FALSE(v.typable) << text << (subtyping ? " with subtyping" : "");
        }
    }
}

}  // namespace
}  // namespace qx
