/*
 * Makes the fixed terms and level parameter lists that translations share. Nearly all constants
 * are bare operator names built through opidOnly; eventOrdering alone has a subterm, a Message
 * term at the other level. The ConstantTerms constructor builds them all in one pass.
 */
#include "translate/constants.h"

namespace qx::tr {

using zarvo::mk_zarvo_term;
using zarvo::zarvo_term;

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<zarvo::zarvo_parameter>& levelI() {
    static const std::vector<zarvo::zarvo_parameter> p{{"l", "i"}};
    return p;
}

const std::vector<zarvo::zarvo_parameter>& levelIPrime() {
    static const std::vector<zarvo::zarvo_parameter> p{{"l", "i'"}};
    return p;
}

zarvo_term opidOnly(std::string name) { return mk_zarvo_term(std::move(name), {}, {}); }

namespace {

zarvo_term eventOrderingTerm() {
    zarvo_term message = mk_zarvo_term("Message", levelI(), {});
    return mk_zarvo_term("event-ordering+", levelIPrime(), {zarvo::plainBterm(std::move(message))});
}

}  // namespace

// C++ initialises members in the order of their declaration in the struct, so reordering this list
// alone would not change the order in which the terms are made.
ConstantTerms::ConstantTerms()
    : axiom(opidOnly("axiom")),
      intType(opidOnly("int")),
      realType(opidOnly("real")),
      boolType(opidOnly("bool")),
      unitType(opidOnly("unit")),
      atomType(opidOnly("atom")),
      natType(opidOnly("nat")),
      idType(opidOnly("Id")),
      nameType(opidOnly("name")),
      eventOrdering(eventOrderingTerm()),
      boolDeq(opidOnly("bool-deq")),
      intDeq(opidOnly("int-deq")),
      atomDeq(opidOnly("atom-deq")),
      natDeq(opidOnly("nat-deq")),
      idDeq(opidOnly("id-deq")),
      unitDeq(opidOnly("unit-deq")),
      conditionCons(opidOnly("!condition_cons")),
      propertyNil(opidOnly("!cons")),
      nil(opidOnly("nil")),
      btrue(opidOnly("btrue")),
      bfalse(opidOnly("bfalse")),
      emptyBag(opidOnly("empty-bag")),
      unitValue(opidOnly("it")) {}

}  // namespace qx::tr
