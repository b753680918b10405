#pragma once
// The page's way into the host log: `plugin:log|log` with `level` (1 TRACE .. 5 ERROR),
// `message`, and optional `location`, `file`, `line`, `keyValues` (accepted, not written).
// The record's target is "webview:{location}", or "webview" without a location.

#include "bridge/registry.hpp"
#include "log/log.hpp"

namespace tavrin::log {

struct page_record {
    level lvl;
    std::string target;
    std::string message;
};

// Strict reading of the arguments; refusals carry the bridge's "invalid args" texts.
result<page_record> read_page_record(const bridge::call& c);

// The row of plugin:log|log, for the main window: runs on the UI thread, answers null once
// the record is written (or filtered out).
bridge::command_row log_command();

}  // namespace tavrin::log
