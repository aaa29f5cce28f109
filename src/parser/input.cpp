#include "parser/input.h"

#include "base/failures.h"
#include "lexer/scanner.h"
#include "lexer/source_input.h"

namespace qx {

SourceInput openSourceInput(const std::string& name, ParseEnvironment& env) {
    auto scanner = std::make_shared<ScannerState>(name, openSourceFile(name, env.out));
    SourceInput in;
    in.first = makeTokenStream(scanner);
    in.scanner = scanner;
    // A close that fails ends the whole call, like an input that cannot be opened.
    in.close = [scanner, &env, name] {
        if (!scanner->closeInput()) reportInaccessibleInput(name, env.out);
    };
    return in;
}

}  // namespace qx
