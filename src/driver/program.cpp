#include "driver/program.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>

#include "base/bigstack.h"
#include "base/failures.h"
#include "base/messages.h"
#include "constraints/initial_env.h"
#include "driver/buildinfo.h"
#include "driver/program_cells.h"
#include "driver/run.h"
#include "driver/run_options.h"
#include "platform/worker_pool.h"
#include "simplify/translation_cells.h"
#include "translate/constants.h"
#include "translate/context.h"

#ifdef QX_PROFILE_GENERATE
extern "C" void __gcov_dump(void);
#endif

namespace qx {

namespace {

constexpr std::string_view kBanner =
    "Quillex version 0.1 (built " QX_BUILD_DATE " on " QX_BUILD_HOST " using " QX_TOOLCHAIN ")\n\n";

std::string enclosed(std::string_view open, const std::string& m) {
    std::string s(open);
    s += m;
    s += msg::failureClose;
    return s;
}

// The run of the selected mode, the one place the top-level handler guards.
void runGuarded(const RunOptions& options, DriverContext& ctx) {
    std::string text;
    try {
        run(options, ctx);
        return;
    } catch (...) {
        text = topLevelFailureText(std::current_exception());
    }
    printMessage(ctx.out, text);
}

// The helpers a check started are killed as it ends; the process waits
// until they are gone (they go on running for a while as they exit), so
// that a run started right after it finds the cores free.
constexpr std::chrono::milliseconds kHelpersEndWithin{2000};

// Ends the process as quillexMain's return would, once everything written is
// out: every output file is closed by then, and what the check built is
// freed by the end of the process itself.
[[noreturn]] void endWithoutTeardown(OutStream& out) {
    out.flushQuietly();
    std::cout.flush();
    std::fflush(nullptr);
    WorkerPool::awaitEnded(kHelpersEndWithin);
#ifdef QX_PROFILE_GENERATE
    // An instrumented build writes its profile at exit, which _Exit skips.
    __gcov_dump();
#endif
    std::_Exit(0);
}

}  // namespace

std::string_view versionBanner() { return kBanner; }

std::string topLevelFailureText(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const Fail& f) {
        return f.message;
    } catch (const Unimplemented& u) {
        return enclosed(msg::unimplementedOpen, u.message);
    } catch (const Impossible& i) {
        return enclosed(msg::impossibleOpen, i.message);
    } catch (...) {
        return std::string(msg::unknownError);
    }
}

void printMessage(OutStream& out, std::string_view text) {
    out.write(text);
    out.flush();
}

int quillexMain(const std::vector<std::string>& args, OutStream& out) {
    // Start-up, in this order: the shared Zarvo constants; the fresh-name
    // cells and constant nodes of the simplifier and the translation; the
    // program's cells and the checker's start-up records; the translation's
    // context; the default settings of a run. The message catalogue and name
    // lists are constants. The initial type environment takes type variables
    // 1 to 27; every check resets the counters and draws them again.
    const tr::ConstantTerms constants;
    TranslationCells translationCells;
    ProgramCells cells;
    cells.check.initialTypeEnv = initialTypeEnv(cells.counters);
    OutStreamView outView(out);
    tr::TranslationContext translation(constants, translationCells.freshNames, outView);
    const RunConfig defaultConfig;

    out.write(kBanner);
    out.flush();

    CommandLineOutcome outcome = readCommandLine(args);
    if (std::holds_alternative<ShowUsage>(outcome)) {
        printMessage(out, msg::usageText);
    } else if (const ShowMessage* m = std::get_if<ShowMessage>(&outcome)) {
        printMessage(out, m->text);
    } else {
        DriverContext ctx{out, cells, defaultConfig, &translationCells, &translation};
        runGuarded(std::get<RunMode>(outcome).options, ctx);
        if (cells.endAfterCheck) endWithoutTeardown(out);
    }
    return 0;
}

int runProgram(const std::vector<std::string>& args) {
    ignoreBrokenPipeSignal();
    OutStream out(1);
    int status = runWithLargeStack([&]() -> int {
        try {
            return quillexMain(args, out);
        } catch (const std::exception& e) {
            reportOnErrorStream(e.what());
        } catch (...) {
            reportOnErrorStream("unknown failure");
        }
        return 1;
    });
    out.flushQuietly();
    WorkerPool::awaitEnded(kHelpersEndWithin);
    return status;
}

}  // namespace qx
