// Pieces of the terms that the library objects of a definition are made of.
#pragma once
#include <string>
#include <utility>

#include "zarvo/terms/term.h"

namespace qx::tr {

// The value type of a class type eclass(M; e,es.V); Impossible "dest_eclass"
// unless it has exactly these two bound terms, the first binding nothing.
zarvo::zarvo_term classValueType(const zarvo::zarvo_term& t);

// The two components of function(A; "".B) or product(A; "".B): exactly two
// bound terms, the first binding nothing, the second the one empty name.
// Otherwise Impossible with `failure`.
std::pair<zarvo::zarvo_term, zarvo::zarvo_term> simpleComponents(const zarvo::zarvo_term& t,
                                                                 const char* failure);

// programmable{i':l}(Message{i:l}(); C; x) and
// normal-locally-programmable{i':l}(Message{i:l}(); C; x).
std::pair<zarvo::zarvo_term, zarvo::zarvo_term> classPropositions(const zarvo::zarvo_term& valueType,
                                                                  const zarvo::zarvo_term& x);
zarvo::zarvo_term programmableProposition(const char* opid, const zarvo::zarvo_term& valueType,
                                          const zarvo::zarvo_term& x);

// q(D; v.body) for the quantifier opids "all" and "uall".
zarvo::zarvo_term quantified(const char* opid, zarvo::zarvo_term domain, std::string var,
                             zarvo::zarvo_term body);

}  // namespace qx::tr
