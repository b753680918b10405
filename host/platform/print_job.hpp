#pragma once
// One print job's answer, shared by the platforms' print paths: given once, at the job's
// end or at its failure, whichever comes first.

#include <functional>
#include <utility>

#include "core/result.hpp"

namespace tavrin::platform {

struct print_job {
    std::function<void(result<void>)> done;
    void finish(result<void> r) {
        if (!done) return;
        auto once = std::move(done);
        done = nullptr;
        once(std::move(r));
    }
};

}  // namespace tavrin::platform
