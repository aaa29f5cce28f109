// The protocol specifications of the benchmark corpus, in name order.
#pragma once
#include <algorithm>
#include <filesystem>
#include <vector>

namespace qx::test {

inline std::vector<std::filesystem::path> corpusFiles() {
    const std::filesystem::path corpus = std::filesystem::path(QX_SOURCE_DIR) / "bench" / "corpus";
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(corpus))
        if (e.path().extension() == ".vrx") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace qx::test
