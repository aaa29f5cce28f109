let a = case x of {} => 0 of { y } => 1 of MSG(_, z) => 2 of w : Int => 3;;
let b = case u of MSG(``p q``, v) => v of MSG([`r`; `s`],t)=>t;;
let c = case a of p => case b of q => c of r => d;;
