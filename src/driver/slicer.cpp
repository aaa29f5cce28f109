#include "driver/slicer.h"

#include "syntax/failures.h"

namespace qx {

SlicerResult runSlicer(ProgramCells& /*cells*/, OutStream& /*out*/, bool /*checkSanity*/,
                       bool /*consoleReports*/, const std::optional<std::string>& /*outputFile*/,
                       const std::optional<std::string>& /*libFile*/,
                       const std::vector<std::string>& /*files*/, const TimeLimit& /*timeLimit*/,
                       bool /*useSubtyping*/) {
    throw Unimplemented("check pipeline");
}

}  // namespace qx
