// Declarations that introduce names without defining them (constants,
// type constructors, parameters, type parameters): they make no library
// object, but fill the tables that the translation of later definitions
// reads.
#pragma once
#include "translate/library_objects.h"

namespace qx::tr {

// The Type kind of a constructor of k arguments, Type -> ... -> Type, as a
// scheme without generalised variables.
Scheme kindScheme(int32_t arity);

// Records a DEC_CONS (3 children), DEC_OCONS (5), DEC_EQTYCON (4),
// DEC_TYCON (3), DEC_ETPARAM (4), DEC_TYPARAM (3) or DEC_PARAM (2) in the
// binder counts, the operator table, the parameter types and the decider
// table. Raises Impossible on a node of another shape.
void declareNames(LibraryObjectContext& ctx, const Term& dec);

}  // namespace qx::tr
