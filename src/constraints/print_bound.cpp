/*
 * Builds the texts of bounds and label sets from small appenders that write into the caller's
 * string. appendIntSet and appendNameSet also serve the printer of user-facing text, which passes
 * its own prefixes.
 */
#include "constraints/print_bound.h"

#include "constraints/int_text.h"

namespace qx {

// The numbers 3 and 7 with prefix "i" give {i3,i7}.
void appendIntSet(std::string& out, const std::set<int32_t>& s, const char* prefix) {
    out += '{';
    bool first = true;
    for (int32_t n : s) {
        if (!first) out += ',';
        first = false;
        out += prefix;
        appendInt(out, n);
    }
    out += '}';
}

void appendNameSet(std::string& out, const std::set<std::string>& s) {
    out += '{';
    bool first = true;
    for (const std::string& name : s) {
        if (!first) out += ',';
        first = false;
        out += name;
    }
    out += '}';
}

namespace {

// Writes nothing for an empty set and no comma after the last label.
void appendLabels(std::string& out, const LabelSet& labels) {
    bool first = true;
    for (int32_t l : labels) {
        if (!first) out += ',';
        first = false;
        out += "DEPL(";
        appendInt(out, l);
        out += ')';
    }
}

}  // namespace

void appendBound(std::string& out, const Bound& b) {
    out += '(';
    appendIntSet(out, b.tyVars);
    out += ',';
    appendNameSet(out, b.etvs);
    out += ',';
    appendIntSet(out, b.orVars);
    out += ')';
}

std::string toStringBound(const Bound& b) {
    std::string out;
    appendBound(out, b);
    return out;
}

// Labels 2 and 5 with the pair (";", "x") give (",", "DEPL(2),DEPL(5);x").
std::pair<std::string, std::string> toStringDepl(std::pair<std::string, std::string> start,
                                                 const LabelSet& labels) {
    // Without this return an empty set would still change the separator to a comma.
    if (labels.empty()) return start;
    std::string text;
    appendLabels(text, labels);
    text += start.first;
    text += start.second;
    return {",", std::move(text)};
}

// An empty set gives [].
void appendDeplList(std::string& out, const LabelSet& labels) {
    out += '[';
    appendLabels(out, labels);
    out += ']';
}

}  // namespace qx
