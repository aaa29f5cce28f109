// Debug texts of internal types, type sequences and type constructors in
// constructor form: every variant under its name with all of its fields,
// dependency wrappers included. One line, no blanks.
#pragma once
#include <string>

#include "constraints/env.h"

namespace qx {

std::string toStringIty(const Ity& t);
std::string toStringItyseq(const ItySeq& s);
std::string toStringItycon(const ItyCon& c);

// The same texts, appended to out.
void appendIty(std::string& out, const Ity& t);
void appendItyseq(std::string& out, const ItySeq& s);
void appendItycon(std::string& out, const ItyCon& c);
// "ORSEQ(" sequence "," or-variable "," label ")"
void appendOrseq(std::string& out, const OrSeq& o);

// The forms of two fields: head, the first, ",", the second, ")".
inline void appendDebug(std::string& out, const Ity& t) { appendIty(out, t); }
inline void appendDebug(std::string& out, const ItySeq& s) { appendItyseq(out, s); }
inline void appendDebug(std::string& out, const ItyCon& c) { appendItycon(out, c); }
template <class T>
void appendPairForm(std::string& out, const char* head, const T& first, const T& second) {
    out += head;
    appendDebug(out, first);
    out += ',';
    appendDebug(out, second);
    out += ')';
}

}  // namespace qx
