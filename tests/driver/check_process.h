// What start-up makes, for checks and conversions in this process, with the
// standard output thrown away.
#pragma once
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "constraints/initial_env.h"
#include "driver/convert.h"
#include "driver/slicer.h"
#include "zarvo/ascii/writer.h"

namespace qx::test {

// Holds the state for checking and converting files in the calling process. Members are built in
// declaration order and use earlier ones: fd feeds out, out feeds view, and ctx comes last, so
// reordering them would break construction. A check's result goes to convertChecked, and convert
// does both. State stays between calls, which lets a test run several conversions in one process.
struct Process {
    int fd = ::open("/dev/null", O_WRONLY);
    OutStream out{fd};
    OutStreamView view{out};
    tr::ConstantTerms constants;
    TranslationCells translationCells;
    ProgramCells cells;
    tr::TranslationContext translation{constants, translationCells.freshNames, view};
    RunConfig config;
    DriverContext ctx{out, cells, config, &translationCells, &translation};

    Process() { cells.check.initialTypeEnv = initialTypeEnv(cells.counters); }
    ~Process() { ::close(fd); }

    SlicerResult check(const std::string& file, bool sanity = false, bool subtyping = false) {
        return runSlicer(cells, out, sanity, false, std::nullopt, std::nullopt, {file}, TimeLimit::fromInt(1000),
                         subtyping);
    }
    // The library objects of a checked program as the conversion writes them.
    std::string convertChecked(const SlicerResult& r, const std::string& file, bool subtyping = false) {
        // Set on each call, so a true from an earlier conversion does not linger.
        config.allowSubtyping = subtyping;
        std::string text;
        for (const auto& o : convertCheckedProgram(ctx, r.checkedTree, r.env, config, file))
            text += zarvo::toStringAsciiTerm("", o) + "\x04\n";
        return text;
    }
    std::string convert(const std::string& file) {
        const SlicerResult r = check(file);
        // A failed check is recorded without stopping the conversion that follows.
        EXPECT_TRUE(r.ok) << file;
        return convertChecked(r, file);
    }
};

}  // namespace qx::test
