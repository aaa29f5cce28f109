// Default specification names from paths, read with Windows path rules on
// every platform.
#include <gtest/gtest.h>

#include "translate/program_name.h"

TEST(DefaultSpecificationName, LastComponentWithoutItsExtension) {
    // Only the last dot starts an extension, and not when it is the first or last character. Both
    // slashes separate components. A drive prefix is dropped only after a letter, so C:x.txt gives
    // x but 1:odd.txt gives 1:odd.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\work\\ring.txt", "ring"}, {"ring.txt", "ring"},     {"a.b.c", "a.b"},       {".hidden", ".hidden"},
        {"name.", "name."},             {"plain", "plain"},       {"dir/sub/x.y", "x"},   {"C:x.txt", "x"},
        {"dir\\", ""},                  {"", ""},                 {"a.b/c", "c"},         {"/tmp/qx.v/..", ".."},
        {"d:/ring.vrx", "ring"},        {"1:odd.txt", "1:odd"},
    };
    for (auto [path, name] : cases) EXPECT_EQ(qx::tr::defaultSpecificationName(path), name) << path;
}
