// Not built yet: the scanner provides the opening of specification files.
#include "parser/input.h"

#include "syntax/failures.h"

namespace qx {

SpecInput openSpecInput(const std::string&, ParseEnvironment&) {
    throw Unimplemented("opening specification files");
}

}  // namespace qx
