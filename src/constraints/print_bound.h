// Debug texts of bounds and of dependency label sets.
#pragma once
#include <set>
#include <string>
#include <utility>

#include "constraints/env.h"
#include "syntax/label_set.h"

namespace qx {

// "(" type variables "," explicit names "," or-variables ")", each set as
// "{" items joined by "," "}": the empty bound gives ({},{},{}).
std::string toStringBound(const Bound& b);
void appendBound(std::string& out, const Bound& b);

// From the pair (separator, tail): the labels in ascending order as
// "DEPL(" l ")" joined by ",", then separator and tail; the separator of the
// result is "," unless the set is empty, which gives the pair back.
std::pair<std::string, std::string> toStringDepl(std::pair<std::string, std::string> start,
                                                 const LabelSet& labels);

// "{" the numbers, ascending, each after prefix, joined by "," "}".
void appendIntSet(std::string& out, const std::set<int32_t>& s, const char* prefix = "");
// "{" the names, in set order, joined by "," "}".
void appendNameSet(std::string& out, const std::set<std::string>& s);

// The callers' form of a label set: "[" DEPL(l1),...,DEPL(ln) "]".
void appendDeplList(std::string& out, const LabelSet& labels);

}  // namespace qx
