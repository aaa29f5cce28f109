/*
 * Turns the outcome of an identifier lookup into one line of text and writes it to a stream.
 * reportTypeof wraps a possibly null scheme pointer in an answer, writeTypeofReport gets the text
 * from typeofLine, and that calls typeofSchemeText only when a scheme was found. Nothing is kept
 * between calls; the scheme is borrowed and must stay alive until the call returns.
 */
#include "solver/typeof_report.h"

#include "constraints/pp_ity.h"

namespace qx {

namespace {

// U+2200 FOR ALL.
constexpr const char* kForAll = "\xE2\x88\x80";

}  // namespace

std::string typeofSchemeText(const Scheme& s) {
    return std::visit(Overloaded{
                          [](const VMono&) { return std::string("_"); },
                          [](const VPoly& p) {
                              // The names made along with the bound's text go to each printer
                              // below, so that the constraints and the type share one naming.
                              auto [names, boundText] = ppBound(*p.bound);
                              std::string out = kForAll + boundText + ".";
                              const Deferred& d = *p.deferred;
                              // One non-empty list is enough to print both: a single overload o
                              // with no subtypings gives "([o],[])", so position tells the two
                              // kinds apart.
                              if (!d.overloads.empty() || !d.subtypings.empty()) {
                                  out += "([";
                                  for (size_t i = 0; i < d.overloads.size(); ++i) {
                                      if (i) out += ',';
                                      out += ppOrConstraint(d.overloads[i], &names);
                                  }
                                  out += "],[";
                                  for (size_t i = 0; i < d.subtypings.size(); ++i) {
                                      if (i) out += ',';
                                      out += ppSubtyping(d.subtypings[i], &names);
                                  }
                                  out += "])";
                              }
                              appendPpIty(out, *p.ity, &names, FormatStyle::S1);
                              return out;
                          },
                          [](const VOdec& o) {
                              auto [names, boundText] = ppBound(*o.bound);
                              std::string out = kForAll + boundText + ".";
                              appendPpIty(out, *o.ity, &names, FormatStyle::S2);
                              return out;
                          },
                      },
                      s);
}

std::string typeofLine(const std::string& id, const TypeofAnswer& answer) {
    switch (answer.kind) {
        case TypeofAnswer::Kind::UNDETERMINED: return "";
        case TypeofAnswer::Kind::NOT_FOUND: return "[TYPEOF: " + id + " not found]\n";
        case TypeofAnswer::Kind::FOUND:
            // The scheme is dereferenced here, so a FOUND answer must carry a non-null pointer.
            return "[TYPEOF: " + id + " has type " + typeofSchemeText(*answer.scheme) + "]\n";
    }
    return "";
}

void writeTypeofReport(OutStream& out, const std::string& id, const TypeofAnswer& answer) {
    const std::string line = typeofLine(id, answer);
    // An undetermined answer leaves the stream untouched, without even a flush.
    if (line.empty()) return;
    out.write(line);
    out.flush();
}

void reportTypeof(const std::string& id, const Scheme* found, OutStream* out) {
    if (!out) return;
    writeTypeofReport(*out, id,
                      found ? TypeofAnswer{TypeofAnswer::Kind::FOUND, found} : TypeofAnswer{TypeofAnswer::Kind::NOT_FOUND});
}

}  // namespace qx
