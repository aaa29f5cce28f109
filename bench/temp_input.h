// Where benchmarks put the inputs they generate: the temporary directory,
// under a name of the benchmark's own and the process id, never the
// source tree.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace qx::bench {

inline std::string tempInputPath(std::string_view name, std::string_view extension = ".vrx") {
    std::string file = "qx_bench_";
    file += name;
    file += "_" + std::to_string(getpid());
    file += extension;
    return (std::filesystem::temp_directory_path() / file).string();
}

}  // namespace qx::bench
