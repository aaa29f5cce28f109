// Not built yet: failures of an input are passed on unreported.
#include "parser/failure_report.h"

namespace qx {

TermP reportParseFailure(std::exception_ptr failure, const std::string&, ParseEnvironment&) {
    std::rethrow_exception(failure);
}

}  // namespace qx
