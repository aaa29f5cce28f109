// The handlers of the node forms, each given a node whose kind and number
// of children the dispatch has checked.
#pragma once
#include "constraints/ity.h"
#include "translate/context.h"

namespace qx::tr {

zarvo::zarvo_term translateLeaf(const Term& n, TranslationContext& ctx);  // ID_VID, SCON_ATOM, SCON_INT
zarvo::zarvo_term translateApp(const Term& n, TranslationContext& ctx);
zarvo::zarvo_term translateOp(const Term& n, TranslationContext& ctx);
zarvo::zarvo_term translateUnary(const Term& n, TranslationContext& ctx);
zarvo::zarvo_term translateBag(const Term& n, TranslationContext& ctx);
zarvo::zarvo_term translateTwo(const Term& n, TranslationContext& ctx);  // AND, OR, pair, FBase
zarvo::zarvo_term translateMsg(const Term& n, TranslationContext& ctx);
zarvo::zarvo_term translateAbase(const Term& n, TranslationContext& ctx);
zarvo::zarvo_term translateComp(const Term& n, TranslationContext& ctx);
zarvo::zarvo_term translateLet(const Term& n, TranslationContext& ctx);
zarvo::zarvo_term translateLetrec(const Term& n, TranslationContext& ctx);
zarvo::zarvo_term translateLambda(const Term& n, TranslationContext& ctx);
zarvo::zarvo_term translateIte(const Term& n, TranslationContext& ctx);
zarvo::zarvo_term translateBinding(const Term& n, TranslationContext& ctx);
zarvo::zarvo_term translateCase(const Term& n, TranslationContext& ctx);

// A term with the opid alone over plain subterms.
zarvo::zarvo_term opTerm(std::string opid, std::vector<zarvo::zarvo_term> subterms);

}  // namespace qx::tr

namespace qx::tr {

// The body under the leading lambdas of t and their variables, outermost
// first. Impossible "dest_lambda" for a lambda of another shape.
std::pair<zarvo::zarvo_term, std::vector<std::string>> dest_lambdas(zarvo::zarvo_term t);

// The head of an application spine and its arguments in source order.
std::pair<TermList, TermP> flattenExpApp(const TermP& node);

}  // namespace qx::tr

namespace qx::tr {

// bor(a; b).
zarvo::zarvo_term disjunction(zarvo::zarvo_term a, zarvo::zarvo_term b);
// The header term of an atom-list literal; Impossible "" for other nodes.
zarvo::zarvo_term headerTerm(const Term& atoms, TranslationContext& ctx);
// make-Msg(header; TY; value), TY the type term of the message.
zarvo::zarvo_term completeMessageTerm(zarvo::zarvo_term header, zarvo::zarvo_term value, const ItyP& type,
                                      TranslationContext& ctx);

}  // namespace qx::tr
