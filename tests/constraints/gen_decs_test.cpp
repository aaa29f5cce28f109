// The environments of every declaration form, split as the walk joined
// them, in the compact rendering of env_shape.h; checked by hand against the
// declaration rules (counters start at 1, the initial environment is ENVNUL).
#include "gen_helpers.h"

using namespace qx;
using namespace qx::test;

namespace {

// Runs each source text through the constraint generator and compares the environment of every
// declaration, as text, with a string written out by hand. A row hands its whole source to one
// genDecls call, so its declarations share their counters and later ones can be checked against
// earlier ones, while the next row begins again at 1. The expected text thus pins the numbering
// and the order of the pieces as well as their content: drawing one more variable shifts the
// numbers after it. Errors are pieces of the environment too, so an ill-formed program is checked
// in the same way as a correct one.
struct Row {
    // One or more declarations in a single string. Declarations belong in the same row when a
    // later one must clash with an earlier one. In the row that declares p three times, the second
    // declaration reports labels 4 and 5 of the first together with its own 9 and 10. The third
    // carries two errors, one joining 4 and 5 with 14 and 15, the other joining 9 and 10 with 14
    // and 15. The text is also what a failing row prints to identify itself, so it helps if no two
    // rows share it.
    const char* source;
    // One string per declaration, in source order; the lists are compared whole, so a wrong number
    // of declarations fails as well. Long strings are written as adjacent literals that the
    // compiler joins, and they are broken without regard to content, even inside a word or a
    // label. A comma therefore has meaning here, because it ends the text of one declaration.
    // Dropping the comma between two declarations would merge them into one entry, and adding one
    // between two pieces would turn one declaration into two.
    std::vector<std::string> declarations;
};

}  // namespace

// One row per declaration form and per error that needs no solving: rebound
// constructors, binding patterns, duplicate parameters and headers,
// redefinitions, built-in type names, repeated type variables, overloading
// shapes and recursive definitions.
TEST(GenDecs, EveryForm) {
    // For let x = 1, the literal gives 2=Int at label 3, then 3=2 and 4=3 carry the type outwards
    // at labels 4 and 5, and 1=4 at label 8 hands it to variable 1, the type of x. An error stands
    // beside the constraints and does not remove the binding: let true = 1 yields REBOUND(true)
    // and still binds true to variable 1. A binding whose left side is a pattern and not a bare
    // name also binds _new1 to the type of the whole, as with variable 15 in the row for (k, j).
    const Row rows[] = {
        {"specification s\n",
         {"NUL"}},
        {"main x ;;",
         {"[[[?x:1@1; 2=1@2]; 3=2@3]; 3=Class!^4(*^4(Loc^4,Msg^4))@4]"}},
        {"typeof (x) ;;",
         {"TOF(x)@2"}},
        {"infix 5 plus ;;",
         {"POLTOP{[?plus:2@1; 2=1@2; plus:1@1]}"}},
        {"let x = 1 ;;",
         {"[NUL; ENV2{POLTOP{[ENV0{[ENV1{NUL}; VAR1@8; [2=Int^3@3; 3=2@4]; 4=3@5]}; x:1@1; 1=4@8; NUL]}"
          "}; VAR2@9]"}},
        {"letrec f x = x ;;",
         {"[NUL; NUL; ENV2{POLTOP{[[f:1@1; 1=->!^8(4,7)@8; NUL]; ENV0{[ENV1{[4=3@7; x:2@2; 2=3@3]}; VAR"
          "1@8; [?x:5@4; 6=5@5]; 7=6@6]}]}}; VAR2@9]"}},
        {"letrec f = \\x. x ;;",
         {"[NUL; NUL; ENV3{POLTOP{[[f:1@1; 1=8@12; NUL]; ENV0{[ENV2{NUL}; VAR2@12; ENV0{[NUL; ENV1{[[x:"
          "2@3; 2=3@4]; 4=3@5]}; VAR1@9; [[?x:5@6; 6=5@7]; 7=6@8]; 8=->!^9(4,7)@9]}]}]}}; VAR3@13]"}},
        {"let true = 1 ;;",
         {"[NUL; ENV2{POLTOP{[ENV0{[ENV1{NUL}; VAR1@8; [2=Int^3@3; 3=2@4]; 4=3@5]}; [REBOUND(true)@1; t"
          "rue:1@1]; 1=4@8; NUL]}}; VAR2@9]"}},
        {"let (true, 1) = 2 ;;",
         {"[NUL; ENV1{POLTOP{[[[9=Int^8@8; 10=9@9]; 11=10@10]; [[[[[true:1@1; 1=2@2]; 3=2@3]; [4=Int^4@"
          "4; 4=5@5]; 6=5@6]; 7=*^7(3,6)@7]; 8=7@11]; 8=11@12; [ERR(true is not allowed in patterns in "
          "bindings)@1; ERR(constants are not allowed in patterns in bindings)@4]; _new1:8@12]}}; VAR1@"
          "13]"}},
        {"let [x] = 2 ;;",
         {"[NUL; ENV1{POLTOP{[[[7=Int^5@5; 8=7@6]; 9=8@7]; [[[[[x:1@1; 1=2@2]; 3=2@3]; 4=3@4]; 5=List^4"
          "(4)@4]; 6=5@8]; 6=9@9; ERR(lists are not allowed in patterns in bindings)@4; _new1:6@9]}}; V"
          "AR1@10]"}},
        {"parameter p : Int ;;\nparameter p : Bool ;;\nparameter p : 'a ;;",
         {"[[[[<1>==()^2@2; ?tc Int<2>:2@1; <1>==<2>@3; 3=2@3]; 3=1@5]; POLCON{p:1@4}]; NUL]",
          "[[[[<3>==()^7@7; ?tc Bool<4>:5@6; <3>==<4>@8; 6=5@8]; 6=4@10]; POLCON{p:4@9}]; ERR(Parameter"
          " p declared twice)@4@5@9@10]",
          "[[[LOC{SET{tv 'a:11 E@11} | [[?tv 'a:8@11; 8=9@12]; 9=10@13]}; 10=7@15]; POLCON{p:7@14}]; ER"
          "R(Parameter p declared twice)@4@5@14@15; ERR(Parameter p declared twice)@9@10@14@15]"}},
        {"constant c : Int ;;",
         {"[[NUL; <1>==()^2@2; ?tc Int<2>:3@1; <1>==<2>@3; 4=3@3]; 2=1@6; 4=2@6; POLCON{c:1@4}]"}},
        {"constant f (x : Int) : Bool ;;",
         {"[[[7=->!^8(5,6)@8; NUL; [<1>==()^4@4; ?tc Int<2>:3@3; <1>==<2>@5; 4=3@5]; 5=2@7; 2=4@7]; <3>"
          "==()^10@10; ?tc Bool<4>:8@9; <3>==<4>@11; 9=8@11]; 7=1@12; 9=6@12; POLCON{f:1@1}]"}},
        {"constant k : Int ;;\nimport k ;;\nlet k = 2 ;;",
         {"[[NUL; <1>==()^2@2; ?tc Int<2>:3@1; <1>==<2>@3; 4=3@3]; 2=1@6; 4=2@6; POLCON{k:1@4}]",
          "[5=6@8; ?k:6@7; POLTOP{k:5@7}]",
          "[[ERR(The identifer k is already defined as a constant)@4@6@9@16@17; ERR(The identifer k is "
          "already defined as a constant)@8@9@16@17]; ENV2{POLTOP{[ENV0{[ENV1{NUL}; VAR1@16; [8=Int^11@"
          "11; 9=8@12]; 10=9@13]}; k:7@9; 7=10@16; NUL]}}; VAR2@17]"}},
        {"parameter k : Int ;;\nconstant k : Int ;;\nlet (k, j) = (1, 2) ;;",
         {"[[[[<1>==()^2@2; ?tc Int<2>:2@1; <1>==<2>@3; 3=2@3]; 3=1@5]; POLCON{k:1@4}]; NUL]",
          "[[NUL; <3>==()^7@7; ?tc Int<4>:6@6; <3>==<4>@8; 7=6@8]; 5=4@11; 7=5@11; POLCON{k:4@9}]",
          "[[ERR(The identifer k is already defined as a parameter)@4@5@12@28@29; ERR(The identifer k i"
          "s already defined as a constant)@9@11@12@28@29]; ENV1{POLTOP{[[[[[[16=Int^19@19; 17=16@20]; "
          "18=17@21]; [19=Int^22@22; 20=19@23]; 21=20@24]; 22=*^25(18,21)@25]; 23=22@26]; [[[[[k:8@12; "
          "8=9@13]; 10=9@14]; [j:11@15; 11=12@16]; 13=12@17]; 14=*^18(10,13)@18]; 15=14@27]; 15=23@28; "
          "[NUL; NUL]; _new1:15@28]}}; VAR1@29]"}},
        {"type 'a T = 'a List ;;",
         {"[[<1>==<2>@11; 8=3@11; LOC{[[tv 'a:1 E@1; 1=2@2]; <1>==(2)^3@3] | [[[[[?tv 'a:4@6; 4=5@7]; 5"
          "=6@8]; <3>==(6)^9@9]; ?tc List<4>:7@5; <3>==<4>@10; 8=7@10]; tc T<2>=3@4; NUL]}]; NUL]"}},
        {"constant T : Type ;;",
         {"[[[<3>==()^2@2; ?tc Type<4>:1@1; <3>==<4>@3; 2=1@3]; <1>==<2>@6; Type!^6=2@6; LOC{<1>==()^4@"
          "4 | [tc T<2>=T!^5<2>@5; NUL]}]; NUL]"}},
        {"constant Int : Type ;;",
         {"[[[<3>==()^2@2; ?tc Type<4>:1@1; <3>==<4>@3; 2=1@3]; <1>==<2>@6; Type!^6=2@6; LOC{<1>==()^4@"
          "4 | [tc Int<2>=Int!^5<2>@5; ERR(Int is already an internal Ovrel type)@5]}]; NUL]"}},
        {"parameter ('a, 'a) W : Type ;;",
         {"[[[<3>==()^8@8; ?tc Type<4>:5@7; <3>==<4>@9; 6=5@9]; <1>==<2>@10; Type!^10=6@10; LOC{[[[tv '"
          "a:1 E@1; 1=2@2]; tv 'a:3 E@3; 3=4@4]; <1>==(2,4)^5@5] | [tc W<2>=W!^6<2>@6; NUL]}]; ERR(type"
          " variable 'a occurs twice)@3@1@10; NUL]"}},
        {"parameter ('a, 'b, 'a) Q : Type ;;",
         {"[[[<3>==()^10@10; ?tc Type<4>:7@9; <3>==<4>@11; 8=7@11]; <1>==<2>@12; Type!^12=8@12; LOC{[[["
          "tv 'a:1 E@1; 1=2@2]; [tv 'b:3 E@3; 3=4@4]; tv 'a:5 E@5; 5=6@6]; <1>==(2,4,6)^7@7] | [tc Q<2>"
          "=Q!^8<2>@8; NUL]}]; ERR(type variable 'a occurs twice)@5@1@12; NUL]"}},
        {"constant 'a E, eqE : Type * ('a Deq -> 'a E Deq) ;;",
         {"[[*^27(Type!^27,3)=20@27; E^4<2>=21@4; 22=->!^3(Deq!^27(2),Deq!^27(21))@3; 22=3@27; [<1>==<2"
          ">@27; LOC{[[tv 'a:1 E@1; 1=2@2]; <1>==(2)^3@3] | [[tc E<2>=E^4<2>@4; NUL]; ENV0{[[[<3>==()^7"
          "@7; ?tc Type<4>:4@6; <3>==<4>@8; 5=4@8]; [[[[[[?tv 'a:6@10; 6=7@11]; 7=8@12]; <5>==(8)^13@13"
          "]; ?tc Deq<6>:9@9; <5>==<6>@14; 10=9@14]; [[[[[?tv 'a:11@17; 11=12@18]; 12=13@19]; <7>==(13)"
          "^20@20]; ?tc E<8>:14@16; <7>==<8>@21; 15=14@21]; <9>==(15)^22@22]; ?tc Deq<10>:16@15; <9>==<"
          "10>@23; 17=16@23]; 18=->!^24(10,17)@24]; 18=19@25]; 20=*^26(5,19)@26]}]}]; POLCON{eqE:3@5}];"
          " NUL]"}},
        {"constant E, eqE : Type * E Deq ;;",
         {"[[*^14(Type!^14,1)=8@14; E^2<2>=9@2; NUL; Deq!^14(9)=1@14; [<1>==<2>@14; LOC{<1>==()^1@1 | ["
          "[tc E<2>=E^2<2>@2; NUL]; ENV0{[[[<3>==()^5@5; ?tc Type<4>:2@4; <3>==<4>@6; 3=2@6]; [[<5>==()"
          "^9@9; ?tc E<6>:4@8; <5>==<6>@10; 5=4@10]; <7>==(5)^11@11]; ?tc Deq<8>:6@7; <7>==<8>@12; 7=6@"
          "12]; 8=*^13(3,7)@13]}]}]; POLCON{eqE:1@3}]; NUL]"}},
        {"parameter P, P : Type * P Deq ;;",
         {"[[*^14(Type!^14,1)=8@14; P^2<2>=9@2; NUL; Deq!^14(9)=1@14; [<1>==<2>@14; LOC{<1>==()^1@1 | ["
          "[tc P<2>=P^2<2>@2; NUL]; ENV0{[[[<3>==()^5@5; ?tc Type<4>:2@4; <3>==<4>@6; 3=2@6]; [[<5>==()"
          "^9@9; ?tc P<6>:4@8; <5>==<6>@10; 5=4@10]; <7>==(5)^11@11]; ?tc Deq<8>:6@7; <7>==<8>@12; 7=6@"
          "12]; 8=*^13(3,7)@13]}]}]; POLCON{P:1@3}]; NUL; ERR(Parameter P declared twice)@2@3@14]"}},
        {"MSGS (``h`` : Int) ;;",
         {"[NUL; ENV2{[ENV1{[[<1>==()^3@3; ?tc Int<2>:2@2; <1>==<2>@4; 3=2@4]; 1=3@6; 1=4@6; LAB(6,1)@6"
          "; atm h:1@1; POLTOP{NUL}]}; VAR1@6]}; VAR2@7]"}},
        {"MSGS (x : ``h``, Bool) ;;",
         {"[NUL; ENV2{[ENV1{[[<1>==()^4@4; ?tc Bool<2>:3@3; <1>==<2>@5; 4=3@5]; 2=4@6; 1=Class!^6(2)@6;"
          " LAB(6,4)@6; atm h:2@2; POLTOP{x:1@1}]}; VAR1@6]}; VAR2@7]"}},
        {"MSGS (x @ l : ``h``, Bool) ;;",
         {"[NUL; ENV2{[ENV1{[[[?l:2@2; 3=2@3]; 4=3@4]; [<1>==()^7@7; ?tc Bool<2>:6@6; <1>==<2>@8; 7=6@8"
          "]; 5=7@9; 1=Class!^9(5)@9; 4=Bag^9(Loc^9)@9; LAB(9,5)@9; atm h:5@5; POLTOP{x:1@1}]}; VAR1@9]"
          "}; VAR2@10]"}},
        {"MSGS (``h`` : Int, msg m, send s, broadcast b, base c, base d @ l) ;;",
         {"[NUL; ENV2{[ENV1{[[<1>==()^3@3; ?tc Int<2>:2@2; <1>==<2>@4; 3=2@4]; 1=3@19; 1=17@19; LAB(19,"
          "1)@19; atm h:1@1; POLTOP{[17=5@18; 17=7@18; 17=9@18; 17=11@18; 17=16@18; [4=->!^6(5,Msg^6)@6"
          "; m:4@5]; [6=->!^8(Loc^8,->!^8(7,*^8(Loc^8,Msg^8)))@8; s:6@7]; [8=->!^10(Bag^10(Loc^10),->!^"
          "10(9,Bag^10(*^10(Loc^10,Msg^10))))@10; b:8@9]; [10=Class!^12(11)@12; c:10@11]; [[?l:13@14; 1"
          "4=13@15]; 15=14@16]; 12=Class!^17(16)@17; 15=Bag^17(Loc^17)@17; d:12@13]}]}; VAR1@19]}; VAR2"
          "@20]"}},
        {"MSGS (``h`` : Int) (``h`` : Bool) ;;\nMSGS (``h`` : Int) ;;",
         {"[ERR(Header h declared twice)@1@7@13; ENV3{[[ENV1{[[<1>==()^3@3; ?tc Int<2>:2@2; <1>==<2>@4;"
          " 3=2@4]; 1=3@6; 1=4@6; LAB(6,1)@6; atm h:1@1; POLTOP{NUL}]}; VAR1@6]; ENV2{[[<3>==()^9@9; ?t"
          "c Bool<4>:6@8; <3>==<4>@10; 7=6@10]; 5=7@12; 5=8@12; LAB(12,5)@12; atm h:5@7; POLTOP{NUL}]};"
          " VAR2@12]}; VAR3@13]",
          "[[ERR(Header h declared twice)@1@13@14@20; ERR(Header h declared twice)@7@13@14@20]; ENV5{[E"
          "NV4{[[<5>==()^16@16; ?tc Int<6>:10@15; <5>==<6>@17; 11=10@17]; 9=11@19; 9=12@19; LAB(19,9)@1"
          "9; atm h:9@14; POLTOP{NUL}]}; VAR4@19]}; VAR5@20]"}},
        {"MSGS (``h`` : Int) (``g`` : Int) (``h`` : Bool) ;;\nMSGS (``g`` : Int) (``h`` : Int) (``h`` : Int) ;;",
         {"[ERR(Header h declared twice)@1@13@19; ENV4{[[ENV1{[[<1>==()^3@3; ?tc Int<2>:2@2; <1>==<2>@4"
          "; 3=2@4]; 1=3@6; 1=4@6; LAB(6,1)@6; atm h:1@1; POLTOP{NUL}]}; VAR1@6]; [ENV2{[[<3>==()^9@9; "
          "?tc Int<4>:6@8; <3>==<4>@10; 7=6@10]; 5=7@12; 5=8@12; LAB(12,5)@12; atm g:5@7; POLTOP{NUL}]}"
          "; VAR2@12]; ENV3{[[<5>==()^15@15; ?tc Bool<6>:10@14; <5>==<6>@16; 11=10@16]; 9=11@18; 9=12@1"
          "8; LAB(18,9)@18; atm h:9@13; POLTOP{NUL}]}; VAR3@18]}; VAR4@19]",
          "[[ERR(Header h declared twice)@1@19@32@38; ERR(Header h declared twice)@13@19@32@38; ERR(Hea"
          "der h declared twice)@26@32@38; ERR(Header h declared twice)@1@19@26@38; ERR(Header h declar"
          "ed twice)@13@19@26@38; ERR(Header g declared twice)@7@19@20@38]; ENV8{[[ENV5{[[<7>==()^22@22"
          "; ?tc Int<8>:14@21; <7>==<8>@23; 15=14@23]; 13=15@25; 13=16@25; LAB(25,13)@25; atm g:13@20; "
          "POLTOP{NUL}]}; VAR5@25]; [ENV6{[[<9>==()^28@28; ?tc Int<10>:18@27; <9>==<10>@29; 19=18@29]; "
          "17=19@31; 17=20@31; LAB(31,17)@31; atm h:17@26; POLTOP{NUL}]}; VAR6@31]; ENV7{[[<11>==()^34@"
          "34; ?tc Int<12>:22@33; <11>==<12>@35; 23=22@35]; 21=23@37; 21=24@37; LAB(37,21)@37; atm h:21"
          "@32; POLTOP{NUL}]}; VAR7@37]}; VAR8@38]"}},
        {"MSGS ;;",
         {"[NUL; ENV1{NUL}; VAR1@1]"}},
        {"MSGS (``h`` : 'a) ;;",
         {"[NUL; ENV2{LOC{SET{tv 'a:6 I@2} | [ENV1{[[[?tv 'a:2@2; 2=3@3]; 3=4@4]; 1=4@6; 1=5@6; LAB(6,1"
          ")@6; atm h:1@1; POLTOP{NUL}]}; VAR1@6]}}; VAR2@7]"}},
        {"constant o : 'a -> 'a with 'a in { Int, Bool, Int } ;;",
         {"[OVE(1,[-,-,-])@29; [NUL; NUL; OVL(Int)@13@15@16@23@25@26@29; NUL]; [[[15=16@17; [<1>==()^14"
          "@14; ?tc Int<2>:13@13; <1>==<2>@15; 14=13@15]; 15=14@16]; [19=20@22; [<3>==()^19@19; ?tc Boo"
          "l<4>:17@18; <3>==<4>@20; 18=17@20]; 19=18@21]; [23=24@27; [<5>==()^24@24; ?tc Int<6>:21@23; "
          "<5>==<6>@25; 22=21@25]; 23=22@26]; <7>==(16,20,24)^28@28]; LOC{[[tv 'a:10 I@10; 11=10@11]; 1"
          "2=11@12] | [NUL; [[[?tv 'a:3@3; 3=4@4]; 4=5@5]; [?tv 'a:6@6; 6=7@7]; 7=8@8]; 9=->!^9(5,8)@9]"
          "}]; 2=1@29; 9=2@29; OR(<7>,1,29)=12@29; POLCON{o:OD(1,1)@1}]"}},
        {"constant o : 'a with ('a, 'b) in { (Int, Bool), n : Real } ;;",
         {"[OVE(1,[-,n])@25; [[ERR(In an overloading statement, there should be as many types in each t"
          "ype sequence as they are type variables in the type variable sequence)@10@22@23@24@25; NUL];"
          " NUL; NUL]; [[[[16=18@18; 17=19@18]; [<1>==()^12@12; ?tc Int<2>:12@11; <1>==<2>@13; 13=12@13"
          "]; [<3>==()^15@15; ?tc Bool<4>:14@14; <3>==<4>@16; 15=14@16]; 13=16@17; 15=17@17]; [22=23@23"
          "; [<5>==()^20@20; ?tc Real<6>:20@19; <5>==<6>@21; 21=20@21]; 22=21@22]; <7>==(18,23)^24@24];"
          " LOC{[[tv 'a:6 I@6; 7=6@7]; [tv 'b:8 I@8; 9=8@9]; 10=7@10; 11=9@10] | [NUL; [?tv 'a:3@3; 3=4"
          "@4]; 4=5@5]}]; 2=1@25; 5=2@25; OR(<7>,1,25)=10@25; POLCON{o:OD(1,1)@1}]"}},
        {"constant true : 'a with 'a in { 'b } ;;",
         {"[OVE(1,[-])@15; [NUL; ERR(In an overloading statement, in each type sequence, each type shou"
          "ld be a type construction)@9@10@11@12@13@14@15; NUL]; LOC{SET{tv 'b:14 E@9} | [[[12=13@13; ["
          "[?tv 'b:9@9; 9=10@10]; 10=11@11]; 12=11@12]; <1>==(13)^14@14]; LOC{[[tv 'a:6 I@6; 7=6@7]; 8="
          "7@8] | [NUL; [?tv 'a:3@3; 3=4@4]; 4=5@5]}]}; 2=1@15; 5=2@15; OR(<1>,1,15)=8@15; POLCON{[REBO"
          "UND(true)@1; true:OD(1,1)@1]}]"}},
        {"letrec (f) = 3 ;;",
         {"[NUL; ERR(recursive definition is neither a function nor a simple recursive combinator)@9@10"
          "@8@4@3@2@1@7@6@7@6@5; ENV1{POLTOP{[[[[[[f:1@1; 1=2@2]; 3=2@3]; 3=4@4]; 5=4@8]; 5=8@9; NUL; _"
          "new1:5@9]; [6=Int^5@5; 7=6@6]; 8=7@7]}}; VAR1@10]"}},
        {"letrec (f) = \\x. x ;;",
         {"[NUL; NUL; ENV2{POLTOP{[[[[[[f:1@1; 1=2@2]; 3=2@3]; 3=4@4]; 5=4@12]; 5=12@13; NUL; _new1:5@1"
          "3]; ENV0{[NUL; ENV1{[[x:6@5; 6=7@6]; 8=7@7]}; VAR1@11; [[?x:9@8; 10=9@9]; 11=10@10]; 12=->!^"
          "11(8,11)@11]}]}}; VAR2@14]"}},
        {"letrec f = g @| X; Prior(f) | ;;",
         {"[NUL; NUL; ENV2{POLTOP{[[f:1@1; 1=12@14; NUL]; ENV0{[ENV1{NUL}; VAR1@14; [?g:2@3; 3=2@4]; [N"
          "UL; 5=Class!^11(14)@11; 9=Class!^11(13)@11; [?X:4@5; 5=4@6]; [[?f:6@7; 7=6@8]; 8=7@9]; 9=Cla"
          "ss!^10(10)@10; 8=Class!^10(10)@10]; 3=->!^11(Loc^11,->!^11(Bag^11(14),->!^11(Bag^11(13),Bag^"
          "11(11))))@11; 12=Class!^11(11)@11]}]}}; VAR2@15]"}},
        {"letrec f = g @| f; Prior(f) | ;;",
         {"[NUL; ERR(recursive definition is neither a function nor a simple recursive combinator)@14@1"
          "5@1@11@11@5; ENV2{POLTOP{[[f:1@1; 1=12@14; NUL]; ENV0{[ENV1{NUL}; VAR1@14; [?g:2@3; 3=2@4]; "
          "[NUL; 5=Class!^11(14)@11; 9=Class!^11(13)@11; [?f:4@5; 5=4@6]; [[?f:6@7; 7=6@8]; 8=7@9]; 9=C"
          "lass!^10(10)@10; 8=Class!^10(10)@10]; 3=->!^11(Loc^11,->!^11(Bag^11(14),->!^11(Bag^11(13),Ba"
          "g^11(11))))@11; 12=Class!^11(11)@11]}]}}; VAR2@15]"}},
        {"letrec f = g ^| X; Prior(self) | ;;",
         {"[NUL; ERR(recursive definition is neither a function nor a simple recursive combinator)@10; "
          "ENV2{POLTOP{[[f:1@1; 1=7@10; NUL]; ENV0{[ENV1{NUL}; VAR1@10; [?g:2@3; 3=2@4]; [NUL; 5=Class!"
          "^7(8)@7; ?X:4@5; 5=4@6]; 3=->!^7(Loc^7,->!^7(8,->!^7(6,6)))@7; 7=Class!^7(6)@7]}]}}; VAR2@11"
          "]"}},
        {"letrec f = g @| X; Prior(h) | ;;",
         {"[NUL; ERR(recursive definition is neither a function nor a simple recursive combinator)@14@1"
          "5@1@11@11@10@9@8@7; ENV2{POLTOP{[[f:1@1; 1=12@14; NUL]; ENV0{[ENV1{NUL}; VAR1@14; [?g:2@3; 3"
          "=2@4]; [NUL; 5=Class!^11(14)@11; 9=Class!^11(13)@11; [?X:4@5; 5=4@6]; [[?h:6@7; 7=6@8]; 8=7@"
          "9]; 9=Class!^10(10)@10; 8=Class!^10(10)@10]; 3=->!^11(Loc^11,->!^11(Bag^11(14),->!^11(Bag^11"
          "(13),Bag^11(11))))@11; 12=Class!^11(11)@11]}]}}; VAR2@15]"}},
        {"letrec f : Int = 3 ;;",
         {"[NUL; ERR(recursive definition is neither a function nor a simple recursive combinator)@11@1"
          "2@1@8@7@8@7@6; ENV2{POLTOP{[[f:1@1; 1=6@11; 6=3@11; NUL]; ENV0{[ENV1{NUL}; VAR1@11; [<1>==()"
          "^4@4; ?tc Int<2>:2@3; <1>==<2>@5; 3=2@5]; [4=Int^6@6; 5=4@7]; 6=5@8]}]}}; VAR2@12]"}},
        {"letrec (a, b) = 1 ;;",
         {"[NUL; ERR(recursive definition is neither a function nor a simple recursive combinator)@12@1"
          "3@11@7; ENV1{POLTOP{[[[[[[[a:1@1; 1=2@2]; 3=2@3]; [b:4@4; 4=5@5]; 6=5@6]; 7=*^7(3,6)@7]; 8=7"
          "@11]; 8=11@12; [NUL; NUL]; _new1:8@12]; [9=Int^8@8; 10=9@9]; 11=10@10]}}; VAR1@13]"}},
    };
    // EXPECT_EQ does not end the test, so one run reports every row that differs, each with its
    // source. To work out the errors for repeated headers by hand, count pairs of equal names. In
    // the row with two MSGS of three headers, h stands at labels 1 and 13 in the first declaration
    // and at 26 and 32 in the second, which makes six pairs. The pair 1 and 13 is reported by the
    // first declaration, the other five by the second, which also reports the single pair of g,
    // labels 7 and 20.
    for (const auto& r : rows) EXPECT_EQ(genDecls({r.source}), r.declarations) << r.source;
}
