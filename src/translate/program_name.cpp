/*
 * Cuts a path down to a bare name in three steps: drive, directories, extension.
 */
#include "translate/program_name.h"

namespace qx::tr {

std::string defaultSpecificationName(std::string_view path) {
    // Without this step "C:ping.e", which has no separator, would keep its drive.
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
        path.remove_prefix(2);
    const size_t sep = path.find_last_of("/\\");
    std::string_view file = sep == std::string_view::npos ? path : path.substr(sep + 1);
    const size_t dot = file.rfind('.');
    // "ping.v2.e" gives "ping.v2"; ".ping" and "ping." stay whole.
    if (dot != std::string_view::npos && dot != 0 && dot + 1 != file.size()) file = file.substr(0, dot);
    return std::string(file);
}

}  // namespace qx::tr
