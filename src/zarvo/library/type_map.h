// The type map of a library: Quillex types for the library's constants,
// read from the well-formedness lemmas stored with each definition.
#pragma once
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "constraints/ity.h"
#include "zarvo/terms/term.h"

namespace qx::zarvo {

struct signatureArg {
    ItyP type;  // for a second-order argument, the type of its body
    std::vector<std::pair<ItyP, std::string>> binders;  // in binding order
    std::string name;
};

struct constantSignature {
    std::vector<signatureArg> signatureArgs;
    ItyP resultType;  // the constant applied to all its arguments
};

// One lemma's reading: none when its shape is not understood.
using lemmaResult = std::optional<constantSignature>;

// Definition name (String order) to one list per top-level term that
// defines it, in the order of those terms, each holding one result per
// lemma in lemma order.
using constantTypeMap = std::map<std::string, std::vector<std::vector<lemmaResult>>>;

using TypeVariableNames = std::set<std::string>;

// The internal type of a Zarvo type term, or null when the term is not a
// type known here. positive is the polarity of the position: true where the
// type describes a value the constant produces. "nat" and "set" are read in
// positive positions only. Never fails.
ItyP zarvoTypeToSurfaceType(const zarvo_term& type, const TypeVariableNames& typeVariables, bool positive);

// Walks every definition of every top-level term and reads its lemmas. A
// malformed top-level term, or a lemma not of the form
// {NAME:OPID}(STATEMENT), raises Impossible "wrong format"; a malformed
// object is first written to out (its ASCII text, no newline, flushed); a
// third subterm that is no "!wf" list raises Impossible
// "term2map:wf_lemmas". A statement whose shape is not understood gives no
// signature and no message.
constantTypeMap terms2typemap(const std::vector<zarvo_term>& terms, std::ostream& out);

}  // namespace qx::zarvo
