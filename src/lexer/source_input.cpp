/*
 * Turns a null result or a std::exception from opening an input into one printed message and one
 * raised Impossible, so a caller that gets a result holds a non-null input.
 */
#include "lexer/source_input.h"

#include "base/failures.h"

namespace qx {

void reportInaccessibleInput(const std::string& name, std::ostream& out) {
    std::string message = "cannot access file: " + name;
    out << message << '\n';
    out.flush();
    throw Impossible(message);
}

std::unique_ptr<CharInput> openSourceFile(const std::string& name, std::ostream& out) {
    std::unique_ptr<CharInput> in;
    try {
        in = TextFileInput::open(name);
    } catch (const std::exception&) {
        in = nullptr;
    }
    if (!in) reportInaccessibleInput(name, out);
    return in;
}

}  // namespace qx
