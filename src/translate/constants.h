// The Zarvo terms that every run makes once at start-up and shares: base
// types, base deciders, list, boolean, bag and tuple constants and the fixed
// pieces of library objects. Holders keep handles to these very nodes.
#pragma once
#include "zarvo/terms/term.h"

namespace qx::tr {

struct ConstantTerms {
    // Members are made in declaration order, which is the start-up order.
    zarvo::zarvo_term axiom;
    zarvo::zarvo_term intType, realType, boolType, unitType, atomType, natType, idType;
    zarvo::zarvo_term nameType;
    zarvo::zarvo_term eventOrdering;  // event-ordering+{i':l}(Message{i:l}())
    zarvo::zarvo_term boolDeq, intDeq, atomDeq, natDeq, idDeq, unitDeq;
    zarvo::zarvo_term conditionCons, propertyNil;  // !condition_cons(), !cons()
    zarvo::zarvo_term nil, btrue, bfalse, emptyBag, unitValue;

    ConstantTerms();
    ConstantTerms(const ConstantTerms&) = delete;
    ConstantTerms& operator=(const ConstantTerms&) = delete;
};

// The level parameters {i:l} and {i':l}, each a one-element list.
const std::vector<zarvo::zarvo_parameter>& levelI();
const std::vector<zarvo::zarvo_parameter>& levelIPrime();

// The term with the opid alone.
zarvo::zarvo_term opidOnly(std::string name);

}  // namespace qx::tr
