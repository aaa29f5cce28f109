// The mode dispatcher: folds the option list into the settings of one run
// and runs exactly one mode.
#pragma once
#include <optional>
#include <string>

#include "driver/program_cells.h"
#include "driver/run_options.h"
#include "driver/time_limit.h"
#include "platform/console.h"
#include "simplify/translation_cells.h"
#include "translate/context.h"

namespace qx {

struct RunConfig {
    bool allowSubtyping = false;
    bool session = false;
    bool sanitizer = false;
    bool print = false;
    bool zarvo = false;
    bool ascii = false;
    TimeLimit timeLimit = TimeLimit::fromInt(1000);
    std::string obid;
    std::optional<std::string> lib;
    std::string inputFile = "test.vrx";
    std::optional<std::string> zarvoDefs;

    friend bool operator==(const RunConfig&, const RunConfig&) = default;
};

// A folded option list: the record and the two settings beside it.
struct RunSettings {
    RunConfig config;
    bool split = false;
    std::optional<std::string> output;

    friend bool operator==(const RunSettings&, const RunSettings&) = default;
};

enum class Mode { Sanity, Conversion, Library, Session, DefaultCheck };

// What every mode works with, made at start-up.
struct DriverContext {
    OutStream& out;
    ProgramCells& cells;
    const RunConfig& defaultConfig;
    // The cells shared by the simplifier and the translation, and the
    // translation's context; both made at start-up.
    TranslationCells* translationCells = nullptr;
    tr::TranslationContext* translation = nullptr;
};

RunSettings foldRunOptions(const RunOptions& list, const RunConfig& defaults);
Mode chooseMode(const RunSettings& settings);

// Runs the mode the list selects; failures go on to the caller.
void run(const RunOptions& list, DriverContext& ctx);

}  // namespace qx
