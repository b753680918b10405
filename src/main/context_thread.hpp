#pragma once
// Building the embedded configuration and the bundle's server happens once, on a thread
// of its own with an 8 MiB stack; the main thread waits for it.

#include <memory>
#include <string>
#include <variant>

#include "bundle/serve.hpp"
#include "config/csp.hpp"
#include "core/result.hpp"

namespace tavrin::startup {

struct app_context {
    config::policy policy;
    std::unique_ptr<bundle::server> assets;
};

// Fails with "unable to create thread with 8MiB stack" when the thread cannot start, or
// with the reason the build failed inside it.
struct context_failure {
    bool thread_not_created;
    std::string message;
};
std::variant<app_context, context_failure> build_context_on_thread();

}  // namespace tavrin::startup
