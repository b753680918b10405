#pragma once
// What tavrin-selfcheck.exe runs inside the web view: the page's probes, and the worker
// one of them starts.

#include <string_view>

namespace tavrin::selfcheck {

// Served at these paths of the app origin, beside the bundle.
inline constexpr std::string_view worker_path = "/__selfcheck/worker.js";
inline constexpr std::string_view worker_fetch_path = "/__selfcheck/ping";

// Runs in the top document once it has loaded: each probe in turn, then the command
// "selfcheck|report" with {phase, results: [{name, ok, detail}]}. Phase 1 also stores a value
// in IndexedDB that phase 2, in a new environment on the same profile, reads back.
std::string_view page_probes();
std::string_view worker_script();

}  // namespace tavrin::selfcheck
