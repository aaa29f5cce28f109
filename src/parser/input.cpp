#include "parser/input.h"

#include "lexer/scanner.h"
#include "lexer/spec_input.h"
#include "syntax/failures.h"

namespace qx {

SpecInput openSpecInput(const std::string& name, ParseEnvironment& env) {
    auto scanner = std::make_shared<ScannerState>(name, openSpecFile(name, env.out));
    SpecInput in;
    in.first = makeTokenStream(scanner);
    in.scanner = scanner;
    // A close that fails ends the whole call, like an input that cannot be opened.
    in.close = [scanner, &env, name] {
        if (!scanner->closeInput()) reportInaccessibleInput(name, env.out);
    };
    return in;
}

}  // namespace qx
