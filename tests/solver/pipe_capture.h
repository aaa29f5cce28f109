// An OutStream whose bytes the test reads back, through a pipe.
#pragma once
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/console.h"

namespace qx::testing {

class PipeCapture {
public:
    PipeCapture() {
        if (pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
        out_ = std::make_unique<OutStream>(fds_[1]);
    }
    ~PipeCapture() {
        if (fds_[1] >= 0) close(fds_[1]);
        if (fds_[0] >= 0) close(fds_[0]);
    }
    OutStream& out() { return *out_; }
    // Everything flushed so far; unflushed bytes stay behind. The pipe must
    // not fill up, so keep the texts small.
    std::string flushed() {
        close(fds_[1]);
        fds_[1] = -1;
        std::string got;
        char buf[4096];
        for (ssize_t k; (k = read(fds_[0], buf, sizeof buf)) > 0;) got.append(buf, size_t(k));
        return got;
    }

private:
    int fds_[2];
    std::unique_ptr<OutStream> out_;
};

}  // namespace qx::testing
