// A failed request to the operating system, carried as the text the
// program shows for it.
#pragma once
#include <string>

#include "base/failures.h"

namespace qx {

struct SystemError : Failure {
    std::string message;
    explicit SystemError(std::string m) : message(std::move(m)) {}
    // The platform's description of an error code.
    static SystemError fromCode(int code);
    const char* what() const noexcept override { return message.c_str(); }
};

}  // namespace qx
