specification items

let x = a0 + f (b0) = 0 c0 * a1 + f (b1) = 1 c1 * a2 + f (b2) = 2 c2 * a3 + f (b3) = 3 c3 * a4 + f (b4) = 4 c4 * a5 + f (b5) = 5 c5 * a6 + f (b6) = 6 c6 * a7 + f (b7) = 7 c7 * a8 + f (b8) = 8 c8 * a9 + f (b9) = 9 c9 * a10 + f (b10) = 10 c10 * a11 + f (b11) = 11 c11 * a12 + f (b12) = 12 c12 * a13 + f (b13) = 13 c13 * a14 + f (b14) = 14 c14 * a15 + f (b15) = 15 c15 * a16 + f (b16) = 16 c16 * a17 + f (b17) = 17 c17 * a18 + f (b18) = 18 c18 * a19 + f (b19) = 19 c19 * a20 + f (b20) = 20 c20 * a21 + f (b21) = 21 c21 * a22 + f (b22) = 22 c22 * a23 + f (b23) = 23 c23 ;;

main g0 x + g1 x + g2 x + g3 x + g4 x + g5 x + g6 x + g7 x + g8 x + g9 x + g10 x + g11 x + g12 x + g13 x + g14 x + g15 x + g16 x + g17 x + g18 x + g19 x
