// Constraints of expressions, patterns and types of small parsed programs,
// in the compact rendering of env_shape.h. Each row is checked against the
// generator's rules by hand: the order of the pieces, the labels, and the
// order in which fresh variables are drawn (counters start at 1).
#include "gen_helpers.h"

using namespace qx;
using namespace qx::test;

namespace {

// Checks the generator on fragments: a row holds an expression, a pattern or a type, a helper
// turns it into constraint text, and the loop at the end of each test compares that text with the
// expected one. The first three tests compare the full text, so they fix the order of the pieces
// and the numbering. The last one generates a whole case expression but keeps only the final piece
// of its environment, the verdict on the branches. The unnamed namespace keeps this Row apart from
// the differently shaped Row of gen_decs_test.cpp.
struct Row {
    // The bare fragment without the declaration around it; the labels still count that
    // declaration, which is why expressions start at label 3 while their variables start at 1.
    const char* source;
    // In the first three tests this is the environment, then " : ", then the type variable that
    // stands for the whole fragment. In the branch checks it is only the verdict, with or without
    // labels.
    const char* expected;
};

}  // namespace

// Every expression form: the expression of "let x = E ;;" (labels from 3).
TEST(GenExp, EveryForm) {
    // In the row for 1, the literal gives 1=Int at label 3, and 2=1 and 3=2 pass it through the
    // two enclosing nodes, so the result is variable 3. In the row for \x. x, the binder ends in
    // variable 3 and the body in 6, and the function gets 7 as the arrow from 3 to 6. Case
    // branches draw their numbers in source order but are listed last branch first: with inl
    // before inr, the inl branch owns variables 6 to 15 and is printed after the inr branch, which
    // owns 16 to 25.
    const Row rows[] = {
        {"1",
         "[[1=Int^3@3; 2=1@4]; 3=2@5] : 3"},
        {"x y",
         "[[[?x:1@3; 2=1@4]; 3=2@5]; [?y:4@6; 5=4@7]; 3=->!^8(7,6)@8; 5<7@8] : 6"},
        {"x + y",
         "[[[?x:1@3; 2=1@4]; 3=2@5]; [[?y:4@6; 5=4@7]; 6=5@8]; NUL; ?+:8@9; 8=->!^9(3,->!^9(6,7))@9] : 7"},
        {"x = y",
         "[[[?x:1@3; 2=1@4]; 3=2@5]; [[?y:4@6; 5=4@7]; 6=5@8]; [3=6@9; LAB(9,3)@9; 7=Bool^9@9]; ?=:8@9; 8="
         "Deq!^9(3)@9] : 7"},
        {"x == y",
         "[[[?x:1@3; 2=1@4]; 3=2@5]; [[?y:4@6; 5=4@7]; 6=5@8]; NUL; ?==:8@9; 8=->!^9(3,->!^9(6,7))@9] : 7"},
        {"\\x. x",
         "ENV0{[NUL; ENV1{[[x:1@3; 1=2@4]; 3=2@5]}; VAR1@9; [[?x:4@6; 5=4@7]; 6=5@8]; 7=->!^9(3,6)@9]} : 7"},
        {"\\[x]. x",
         "ENV0{[ERR(lists are not allowed in patterns in bindings)@6; ENV1{[[[[[x:1@3; 1=2@4]; 3=2@5]; 4=3"
         "@6]; 5=List^6(4)@6]; 6=5@7]}; VAR1@11; [[?x:7@8; 8=7@9]; 9=8@10]; 10=->!^11(6,9)@11]} : 10"},
        {"if x then y else z",
         "[[[?x:1@3; 2=1@4]; 3=2@5]; [[?y:4@6; 5=4@7]; 6=5@8]; [[?z:7@9; 8=7@10]; 9=8@11]; 10=6@12; 10=9@1"
         "2; 3=Bool^12@12] : 10"},
        {"(x : Int)",
         "[[[[[?x:1@3; 2=1@4]; 3=2@5]; [<1>==()^7@7; ?tc Int<2>:4@6; <1>==<2>@8; 5=4@8]; 6=3@9; 6=5@9]; 7="
         "6@10]; 8=7@11] : 8"},
        {"x & y",
         "[[[?x:1@3; 2=1@4]; 3=2@5]; [[?y:4@6; 5=4@7]; 6=5@8]; 7=3@9; 7=6@9; 7=Bool^9@9] : 7"},
        {"x or y",
         "[[[?x:1@3; 2=1@4]; 3=2@5]; [[?y:4@6; 5=4@7]; 6=5@8]; 7=3@9; 7=6@9; 7=Bool^9@9] : 7"},
        {"(l) /~",
         "[[[[?l:1@3; 2=1@4]; 3=2@5]; 4=3@6]; 4=List^7(6)@7; 5=Bag^7(6)@7] : 5"},
        {"e1 >>= e2",
         "ENV0{[[[?e1:1@3; 2=1@4]; 3=2@5]; [[?e2:4@6; 5=4@7]; 6=5@8]; 3=Class!^9(8)@9; 6=->!^9(8,Class!^9("
         "9))@9; 7=Class!^9(9)@9]} : 7"},
        {"e1 >> p >> e2",
         "ENV0{[NUL; [[?e1:1@3; 2=1@4]; 3=2@5]; 3=Class!^12(6)@12; 10=9@12; 9=Class!^12(11)@12; ENV1{[[p:4"
         "@6; 4=5@7]; 6=5@8]}; VAR1@12; [?e2:7@9; 8=7@10]; 9=8@11]} : 10"},
        {"let y = 1 in y",
         "ENV0{[[ENV2{POLNES{[ENV0{[ENV1{NUL}; VAR1@10; [2=Int^5@5; 3=2@6]; 4=3@7]}; y:1@3; 1=4@10; NUL]}}"
         "; VAR2@14]; 7=8@14; [?y:5@11; 6=5@12]; 7=6@13]} : 8"},
        {"letrec f = 1 in f",
         "ENV0{[ERR(recursive definition is neither a function nor a simple recursive combinator)@10@14@3@"
         "7@6@7@6@5; [ENV2{POLNES{[[f:1@3; 1=4@10; NUL]; ENV0{[ENV1{NUL}; VAR1@10; [2=Int^5@5; 3=2@6]; 4=3"
         "@7]}]}}; VAR2@14]; 7=8@14; [?f:5@11; 6=5@12]; 7=6@13]} : 8"},
        {"(y) where y = 2",
         "ENV0{[[ENV2{POLNES{[ENV0{[ENV1{NUL}; VAR1@10; [2=Int^5@5; 3=2@6]; 4=3@7]}; y:1@3; 1=4@10; NUL]}}"
         "; VAR2@15]; 8=9@15; [[?y:5@11; 6=5@12]; 7=6@13]; 8=7@14]} : 9"},
        {"let f (x : 'a) = x in f",
         "ENV0{[[ENV2{LOC{SET{tv 'a:18 E@7} | POLNES{[ENV0{[ENV1{[10=9@15; [[[x:2@4; 2=3@5]; 4=3@6]; [[?tv"
         " 'a:5@7; 5=6@8]; 6=7@9]; 8=4@10; 8=7@10]; 8=9@11]}; VAR1@16; [?x:11@12; 12=11@13]; 13=12@14]}; f"
         ":1@3; 1=->!^16(10,13)@16; NUL; NUL]}}}; VAR2@20]; 16=17@20; [?f:14@17; 15=14@18]; 16=15@19]} : 1"
         "7"},
        {"()",
         "[[NUL; 1=*^3@3]; 2=1@4] : 2"},
        {"[]",
         "[2=List^3(1)@3; 3=2@4] : 3"},
        {"{}",
         "[2=Bag^3(1)@3; 3=2@4] : 3"},
        {"[a; b]",
         "[[[[?a:1@3; 2=1@4]; 3=2@5]; [[?b:4@6; 5=4@7]; 6=5@8]; 7=3@9; 7=6@9; 8=List^9(7)@9]; 9=8@10] : 9"},
        {"(a, b, c)",
         "[[[[[?a:1@3; 2=1@4]; 3=2@5]; [[?b:4@6; 5=4@7]; 6=5@8]; [?c:7@9; 8=7@10]; 9=8@11]; 10=*^12(3,*^12"
         "(6,9))@12]; 11=10@13] : 11"},
        {"any(e)",
         "[[[?e:1@3; 2=1@4]; 3=2@5]; 5=4@7] : 5"},
        {"~ 5",
         "[[[1=Int^3@3; 2=1@4]; 2=Int^5@5; 3=2@5]; 4=3@6] : 4"},
        {"get ``h``",
         "[[?atm h:1@3; 2=->!^4(Bag^4(Msg^4),Bag^4(1))@4]; 3=2@5] : 3"},
        {"MSG(``h``, e)",
         "[[?atm h:1@3; [[?e:2@4; 3=2@5]; 4=3@6]; 5=Msg^7@7; 1=4@7; LAB(7,4)@7]; 6=5@8] : 6"},
        {"Base(``h``; ``k`` @ e)",
         "[[[?atm h:1@3; ?atm k:2@4]; [[?e:3@6; 4=3@7]; 5=4@8]; 5=Bag^9(Loc^9)@9; 6=Class!^9(Msg^9)@9]; 7="
         "6@10] : 7"},
        {"Base([] @ e)",
         "[[NUL; [[?e:1@4; 2=1@5]; 3=2@6]; 3=Bag^7(Loc^7)@7; 4=Class!^7(Msg^7)@7]; 5=4@8] : 5"},
        {"FBase(a, b)",
         "[[[[?a:1@3; 2=1@4]; 3=2@5]; [[?b:4@6; 5=4@7]; 6=5@8]; 6=->!^9(Loc^9,->!^9(Msg^9,Bag^9(8)))@9; 7="
         "Class!^9(8)@9; 3=Bag^9(Loc^9)@9]; 9=7@10] : 9"},
        {"Prior(e)",
         "[[[[?e:1@3; 2=1@4]; 3=2@5]; 4=Class!^6(5)@6; 3=Class!^6(5)@6]; 6=4@7] : 6"},
        {"Once(e)",
         "[[[[?e:1@3; 2=1@4]; 3=2@5]; 3=Class!^6(4)@6; 5=Class!^6(4)@6]; 6=5@7] : 6"},
        {"Send(e)",
         "[[[[?e:1@3; 2=1@4]; 3=2@5]; 3=->!^6(Loc^6,Bag^6(4))@6; 5=Class!^6(4)@6]; 6=5@7] : 6"},
        {"OnLoc(e)",
         "[[[[?e:1@3; 2=1@4]; 3=2@5]; 3=->!^6(Loc^6,Class!^6(4))@6; 5=Class!^6(4)@6]; 6=5@7] : 6"},
        {"`a`",
         "[[1=Atom^3@3; 2=1@4]; 3=2@5] : 3"},
        {"``a b``",
         "[[1=List^3(Atom^3)@3; 2=1@4]; 3=2@5] : 3"},
        {"\"s\"",
         "[[1=String^3@3; 2=1@4]; 3=2@5] : 3"},
        {"1.5",
         "[[1=Real!^3@3; 2=1@4]; 3=2@5] : 3"},
        {"case x of inl a => 1 of inr b => 2",
         "[[[?x:1@3; 2=1@4]; 3=2@5]; [[NUL; 4=25@29; 5=24@29; LOC{[ENV2{[24=20@27; 20=19@23; ?inr:16@17; ["
         "b:17@20; 17=18@21]; 16=->!^22(18,19)@22]}; VAR2@27] | [25=23@27; [21=Int^24@24; 22=21@25]; 23=22"
         "@26]}]; 4=15@29; 5=14@29; LOC{[ENV1{[14=10@16; 10=9@12; ?inl:6@6; [a:7@9; 7=8@10]; 6=->!^11(8,9)"
         "@11]}; VAR1@16] | [15=13@16; [11=Int^13@13; 12=11@14]; 13=12@15]}]; 3=5@29; NUL] : 4"},
        {"case x of {} => 0 of {y} => 1 of _ => 2",
         "[[[?x:1@3; 2=1@4]; 3=2@5]; [[[NUL; 4=29@27; 5=28@27; LOC{[ENV3{[28=24@25; 24=23@21; NUL; 23=22@2"
         "0]}; VAR3@25] | [29=27@25; [25=Int^22@22; 26=25@23]; 27=26@24]}]; 4=21@27; 5=20@27; LOC{[ENV2{[2"
         "0=16@18; [[y:13@11; 13=14@12]; 15=14@13]; 16=Bag^14(15)@14]}; VAR2@18] | [21=19@18; [17=Int^15@1"
         "5; 18=17@16]; 19=18@17]}]; 4=12@27; 5=11@27; LOC{[ENV1{[11=7@10; 7=Bag^6(6)@6]}; VAR1@10] | [12="
         "10@10; [8=Int^7@7; 9=8@8]; 10=9@9]}]; 3=5@27; NUL] : 4"},
        {"case m of MSG(``h``, v) => 1 of _ => 2",
         "[[[?m:1@3; 2=1@4]; 3=2@5]; [[NUL; 4=23@23; 5=22@23; LOC{[ENV2{[22=18@21; 18=17@17; NUL; 17=16@16"
         "]}; VAR2@21] | [23=21@21; [19=Int^18@18; 20=19@19]; 21=20@20]}]; 4=15@23; 5=14@23; LOC{[ENV1{[14"
         "=10@14; NUL; 6=9@10; 10=Msg^10@10; ?atm h:6@6; [[v:7@7; 7=8@8]; 9=8@9]; LAB(10,9)@10]}; VAR1@14]"
         " | [15=13@14; [11=Int^11@11; 12=11@12]; 13=12@13]}]; 3=5@23; NUL] : 4"},
        {"case x of y => 1",
         "[[[?x:1@3; 2=1@4]; 3=2@5]; [NUL; 4=14@15; 5=13@15; LOC{[ENV1{[13=9@13; 9=8@9; [y:6@6; 6=7@7]; 8="
         "7@8]}; VAR1@13] | [14=12@13; [10=Int^10@10; 11=10@11]; 12=11@12]}]; 3=5@15; LAB(5,3)@5] : 4"},
        // In a case branch nil, true and false are looked up, not bound (the
        // same draws as a variable); a message body is a binding pattern and
        // keeps its binder beside the error.
        {"case x of true => 1",
         "[[[?x:1@3; 2=1@4]; 3=2@5]; [NUL; 4=14@15; 5=13@15; LOC{[ENV1{[13=9@13; 9=8@9; [?true:6@6; 6=7@7]; 8="
         "7@8]}; VAR1@13] | [14=12@13; [10=Int^10@10; 11=10@11]; 12=11@12]}]; 3=5@15; LAB(5,3)@5] : 4"},
        {"case x of {nil} => 1 of _ => 2",
         "[[[?x:1@3; 2=1@4]; 3=2@5]; [[NUL; 4=22@22; 5=21@22; LOC{[ENV2{[21=17@20; 17=16@16; NUL; 16=15@15"
         "]}; VAR2@20] | [22=20@20; [18=Int^17@17; 19=18@18]; 20=19@19]}]; 4=14@22; 5=13@22; LOC{[ENV1{[13"
         "=9@13; [[?nil:6@6; 6=7@7]; 8=7@8]; 9=Bag^9(8)@9]}; VAR1@13] | [14=12@13; [10=Int^10@10; 11=10@11"
         "]; 12=11@12]}]; 3=5@22; NUL] : 4"},
        {"case m of MSG(``h``, false) => 1 of _ => 2",
         "[[[?m:1@3; 2=1@4]; 3=2@5]; [[NUL; 4=23@23; 5=22@23; LOC{[ENV2{[22=18@21; 18=17@17; NUL; 17=16@16"
         "]}; VAR2@21] | [23=21@21; [19=Int^18@18; 20=19@19]; 21=20@20]}]; 4=15@23; 5=14@23; LOC{[ENV1{[14"
         "=10@14; ERR(false is not allowed in patterns in bindings)@7; 6=9@10; 10=Msg^10@10; ?atm h:6@6; ["
         "[false:7@7; 7=8@8]; 9=8@9]; LAB(10,9)@10]}; VAR1@14] | [15=13@14; [11=Int^11@11; 12=11@12]; 13=1"
         "2@13]}]; 3=5@23; NUL] : 4"},
        {"case x of _ => 1",
         "[[[?x:1@3; 2=1@4]; 3=2@5]; [NUL; 4=13@14; 5=12@14; LOC{[ENV1{[12=8@12; 8=7@8; NUL; 7=6@7]}; VAR1"
         "@12] | [13=11@12; [9=Int^9@9; 10=9@10]; 11=10@11]}]; 3=5@14; ERR(useless case expression)@6@7@8@"
         "12@13@14] : 4"},
        {"f @| X |",
         "[[?f:1@3; 2=1@4]; [NUL; 4=Class!^7(7)@7; ?X:3@5; 4=3@6]; 2=->!^7(Loc^7,->!^7(Bag^7(7),Bag^7(5)))"
         "@7; 6=Class!^7(5)@7] : 6"},
        {"f ^| X; Y |",
         "[[?f:1@3; 2=1@4]; [NUL; 4=Class!^9(10)@9; 6=Class!^9(9)@9; [?X:3@5; 4=3@6]; ?Y:5@7; 6=5@8]; 2=->"
         "!^9(Loc^9,->!^9(10,->!^9(9,7)))@9; 8=Class!^9(7)@9] : 8"},
        {"f | X |",
         "[[?f:1@3; 2=1@4]; [NUL; 4=Class!^7(7)@7; ?X:3@5; 4=3@6]; 2=->!^7(Loc^7,->!^7(7,Bag^7(5)))@7; 6=C"
         "lass!^7(5)@7] : 6"},
        {"f ^| X; Prior(self) |",
         "[[?f:1@3; 2=1@4]; [NUL; 4=Class!^7(7)@7; ?X:3@5; 4=3@6]; 2=->!^7(Loc^7,->!^7(7,->!^7(5,5)))@7; 6"
         "=Class!^7(5)@7] : 6"},
        {"f @| X; Prior(self) ? {} |",
         "[[?f:1@3; 2=1@4]; [6=Bag^8(7)@8; 4=Class!^8(9)@8; [?X:3@5; 4=3@6]; 6=Bag^7(5)@7]; 2=->!^8(Loc^8,"
         "->!^8(Bag^8(9),->!^8(Bag^8(7),Bag^8(7))))@8; 8=Class!^8(7)@8] : 8"},
        {"f @| X; Prior(self) ? g |",
         "[[?f:1@3; 2=1@4]; [6=->!^9(Loc^9,Bag^9(7))@9; 4=Class!^9(9)@9; [?X:3@5; 4=3@6]; ?g:5@7; 6=5@8]; "
         "2=->!^9(Loc^9,->!^9(Bag^9(9),->!^9(Bag^9(7),Bag^9(7))))@9; 8=Class!^9(7)@9] : 8"},
        {"f @| Prior(self) ? g |",
         "[[?f:1@3; 2=1@4]; [4=->!^7(Loc^7,Bag^7(5))@7; ?g:3@5; 4=3@6]; 2=->!^7(Loc^7,->!^7(Bag^7(5),Bag^7"
         "(5)))@7; 6=Class!^7(5)@7] : 6"},
    };
    // The comparison covers the result variable after the colon as well, so a changed draw order
    // fails even where the constraints would mean the same. A failure does not stop the loop, and
    // the remaining rows are still checked.
    for (const auto& r : rows) EXPECT_EQ(genExp(r.source), r.expected) << r.source;
}

// Every pattern form: the pattern of "let P = 1 ;;" (labels from 1).
TEST(GenPat, EveryForm) {
    // Each last equation carries a label four above the one before it, because the right-hand side
    // 1 takes three labels in between: for (x) the pattern ends at label 4, the literal uses 5 to
    // 7, and 5=4 sits at label 8. The rows for inl and foo differ in one piece. An unknown
    // constructor puts an error where the lookup of inl would be, but variable 1 is still drawn
    // and still equated with the arrow from 3 to 4, so the later numbers are the same in both.
    const Row rows[] = {
        {"(x)",
         "[[[[x:1@1; 1=2@2]; 3=2@3]; 3=4@4]; 5=4@8] : 5"},
        {"(_)",
         "[[[NUL; 2=1@2]; 2=3@3]; 4=3@7] : 4"},
        {"(@)",
         "[[[1=Loc^1@1; 2=1@2]; 2=3@3]; 4=3@7] : 4"},
        {"(inl x)",
         "[[[?inl:1@1; [x:2@4; 2=3@5]; 1=->!^6(3,4)@6]; 4=5@7]; 6=5@11] : 6"},
        {"(foo x)",
         "[[[ERR(foo is not a datatype constructor)@1@6; [x:2@4; 2=3@5]; 1=->!^6(3,4)@6]; 4=5@7]; 6=5@11] "
         ": 6"},
        {"(h . t)",
         "[[[[[h:1@1; 1=2@2]; 3=2@3]; [[t:4@4; 4=5@5]; 6=5@6]; ?.:8@7; 8=->!^7(3,->!^7(6,7))@7]; 7=9@8]; 1"
         "0=9@12] : 10"},
        {"((x : Int))",
         "[[[[[[[x:1@1; 1=2@2]; 3=2@3]; [<1>==()^5@5; ?tc Int<2>:4@4; <1>==<2>@6; 5=4@6]; 6=3@7; 6=5@7]; 6"
         "=7@8]; 8=7@9]; 8=9@10]; 10=9@14] : 10"},
        {"(1)",
         "[[[[1=Int^1@1; 1=2@2]; 3=2@3]; 3=4@4]; 5=4@8] : 5"},
        {"((x, y))",
         "[[[[[[[x:1@1; 1=2@2]; 3=2@3]; [y:4@4; 4=5@5]; 6=5@6]; 7=*^7(3,6)@7]; 8=7@8]; 8=9@9]; 10=9@13] : "
         "10"},
        {"[]",
         "[[NUL; 2=List^1(1)@1]; 3=2@5] : 3"},
        {"[x; y]",
         "[[[[[x:1@1; 1=2@2]; 3=2@3]; [[y:4@4; 4=5@5]; 6=5@6]; 7=3@7; 7=6@7]; 8=List^7(7)@7]; 9=8@11] : 9"},
        {"()",
         "[[NUL; 1=*^1@1]; 2=1@5] : 2"},
        // A binding pattern binds even a constant's name (its error comes
        // from the binding's own check).
        {"(nil)",
         "[[[[nil:1@1; 1=2@2]; 3=2@3]; 3=4@4]; 5=4@8] : 5"},
        {"(x, y, z)",
         "[[[[[x:1@1; 1=2@2]; 3=2@3]; [[y:4@4; 4=5@5]; 6=5@6]; [z:7@7; 7=8@8]; 9=8@9]; 10=*^10(3,*^10(6,9)"
         ")@10]; 11=10@14] : 11"},
    };
    // A pattern that binds nothing still has a type variable to compare: (_) yields NUL for its
    // bindings, leaves variable 1 without a constraint and ends in variable 4.
    for (const auto& r : rows) EXPECT_EQ(genPat(r.source), r.expected) << r.source;
}

// Every type form: the type of "constant c : T ;;"; a dependent type is an
// error of the program, not an internal failure.
TEST(GenType, EveryForm) {
    // Two counters run side by side here: plain numbers are type variables, and numbers in angle
    // brackets stand for sequences of type arguments. Int takes an empty sequence, so <1>==() is
    // tied to the <2> of the looked-up name, and the result is 2=1. For Int List the argument's
    // result 2 becomes the sequence <3>==(2), which is then tied to the <4> of List. An unknown
    // name such as T gives a lookup and no error at this stage. In the dependent row the error
    // replaces the constraints of the domain, yet variable 4 still fills its place in the arrow.
    const Row rows[] = {
        {"Int",
         "[<1>==()^2@2; ?tc Int<2>:1@1; <1>==<2>@3; 2=1@3] : 2"},
        {"'a",
         "[[?tv 'a:1@1; 1=2@2]; 2=3@3] : 3"},
        {"Int -> Bool",
         "[[[<1>==()^2@2; ?tc Int<2>:1@1; <1>==<2>@3; 2=1@3]; <3>==()^5@5; ?tc Bool<4>:3@4; <3>==<4>@6; 4="
         "3@6]; 5=->!^7(2,4)@7] : 5"},
        {"Int + Bool",
         "[[[<1>==()^2@2; ?tc Int<2>:1@1; <1>==<2>@3; 2=1@3]; <3>==()^5@5; ?tc Bool<4>:3@4; <3>==<4>@6; 4="
         "3@6]; 5=+^7(2,4)@7] : 5"},
        {"Int * Bool",
         "ENV0{[[[<1>==()^2@2; ?tc Int<2>:1@1; <1>==<2>@3; 2=1@3]; <3>==()^5@5; ?tc Bool<4>:3@4; <3>==<4>@"
         "6; 4=3@6]; 5=*^7(2,4)@7]} : 5"},
        {"Unit",
         "[<1>==()^2@2; ?tc Unit<2>:1@1; <1>==<2>@3; 2=1@3] : 2"},
        {"Int List",
         "[[[<1>==()^3@3; ?tc Int<2>:1@2; <1>==<2>@4; 2=1@4]; <3>==(2)^5@5]; ?tc List<4>:3@1; <3>==<4>@6; "
         "4=3@6] : 4"},
        {"(Int, Bool) T",
         "[[[[<1>==()^3@3; ?tc Int<2>:1@2; <1>==<2>@4; 2=1@4]; <3>==()^6@6; ?tc Bool<4>:3@5; <3>==<4>@7; 4"
         "=3@7]; <5>==(2,4)^8@8]; ?tc T<6>:5@1; <5>==<6>@9; 6=5@9] : 6"},
        {"(Int)",
         "[[<1>==()^2@2; ?tc Int<2>:1@1; <1>==<2>@3; 2=1@3]; 2=3@4] : 3"},
        {"(x : Int) -> Int",
         "[[ERR(dependent types are not supported)@5; <3>==()^7@7; ?tc Int<4>:5@6; <3>==<4>@8; 6=5@8]; 7=-"
         ">!^9(4,6)@9] : 7"},
    };
    // The number after the colon matters for types too: (Int) ends in variable 3 and Int in 2,
    // because the parentheses add a variable and a label of their own.
    for (const auto& r : rows) EXPECT_EQ(genType(r.source), r.expected) << r.source;
}

// The check of the branches of a case as a whole: the verdict that ends the
// case's environment (the error's labels: the rules, their patterns and the
// nodes the classification looked at, the case and its match).
TEST(GenCase, BranchChecks) {
    // The order of the branches can change the message, so both orders have rows: MSG followed by
    // y complains about "MSG branches", while y followed by MSG complains about "msg branches". A
    // lone (h . t) is no error but ends in LAB(5,3)@5, which names the label and the variable of
    // the examined expression, whereas a lone [] is non-exhaustive. An expected error that
    // contains an @ is compared with its labels; without one, only the message counts.
    const Row rows[] = {
        {"case x of inl a => 1 of inr b => 2", "NUL"},
        {"case x of inl a => 1 of inl b => 2", "ERR(redundant case)@6@11@12@16@17@22@23@27@28@29"},
        {"case x of inl a => 1 of inr b => 2 of inl c => 3", "ERR(redundant case)"},
        {"case x of inl a => 1 of _ => 2", "NUL"},
        {"case x of _ => 1", "ERR(useless case expression)"},
        {"case x of _ => 1 of y => 2", "ERR(a wild branch can only be the last branch)"},
        {"case l of nil => 0 of h . t => 1", "NUL"},
        {"case l of [] => 0", "ERR(non-exhaustive matching)"},
        {"case l of (h . t) => 1", "LAB(5,3)@5"},
        {"case l of inl a => 1 of nil => 2", "ERR(list and injection cases cannot be mixed)"},
        {"case m of MSG(``h``, x) => 1", "ERR(missing _ branch in msg case)"},
        {"case m of MSG(``h``, x) => 1 of _ => 2", "NUL"},
        {"case m of MSG(``h``, x) => 1 of _ => 2 of _ => 3", "ERR(a msg case cannot have two _ branches)"},
        {"case m of MSG(``h``, x) => 1 of y => 2", "ERR(a msg case can only have MSG branches)"},
        {"case m of y => 1 of MSG(``h``, x) => 2", "ERR(a msg case can only have msg branches)"},
        {"case b of {} => 0 of {x} => 1", "ERR(missing _ branch in bag case)"},
        {"case b of {} => 0 of _ => 1", "ERR(missing {id} (for some identifier id) branch in bag case)"},
        {"case b of {x} => 1 of _ => 2", "NUL"},
        {"case b of {x} => 1 of {y} => 2", "ERR(redundant branches)"},
        {"case b of {x} => 1 of y => 2", "ERR(a bag case can only have {}, {id} (for some identifier id), and _ branches)"},
        {"case b of {x} => 1 of MSG(``h``, y) => 2", "ERR(bag and msg cases cannot be mixed)"},
        {"case x of inl a => 1 of MSG(``h``, y) => 2", "ERR(pat and msg cases cannot be mixed)"},
    };
    // The verdict is cut out of the full text in steps: drop the result variable, take what
    // follows the last separator, then drop the labels if the row gives none. For the first row
    // the text ends in "; 3=5@29; NUL] : 4", and what remains is "NUL".
    for (const auto& r : rows) {
        // The full text is kept because the failure message prints it; the cuts below work on
        // copies.
        std::string env = genExp(r.source);
        // Searching from the right finds the bracket that closes the outermost list, so that
        // bracket and the result variable go, while inner brackets stay.
        std::string verdict = env.substr(0, env.rfind("] : "));
        // The verdict is the last element of the case's list.
        size_t last = verdict.rfind("; ");
        // The 2 skips the semicolon and the space. This works as long as the verdict is a single
        // piece and its message contains no semicolon followed by a space, since the search would
        // otherwise stop inside it.
        std::string got = verdict.substr(last + 2);
        // Copied into a std::string because the tests on the next line use its search functions.
        std::string want = r.expected;
        // The rfind with position 0 is a prefix test. For an expected error without labels, the
        // actual text is cut just after the parenthesis that stands before the first @. A
        // parenthesis inside a message, as in "(for some identifier id)", does not match because
        // no @ follows it. If the generator gave NUL where an error is expected, the search finds
        // nothing, npos + 1 wraps to 0 and the text becomes empty, so the comparison still fails.
        // NUL, LAB and errors with labels are compared uncut.
        if (want.find('@') == std::string::npos && want.rfind("ERR(", 0) == 0) got = got.substr(0, got.find(")@") + 1);
        // The full environment is printed after the source because the cut text may have lost what
        // explains the difference, such as the labels or a verdict of another kind.
        EXPECT_EQ(got, want) << r.source << "\n" << env;
    }
}
