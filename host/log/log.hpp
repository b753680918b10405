#pragma once
// The host's log: one line per record on the log file and on standard output,
//   [YYYY-MM-DD][HH:MM:SS][target][LEVEL] message
// in UTC, records below Info dropped. Safe from any thread; a record is written whole.
// Before writing, secrets are masked (see redact.hpp), long texts cut and line breaks
// escaped, so that every record is one line of bounded length. The log folder and file are
// the user's alone.

#include <string_view>

#include "core/result.hpp"

namespace tavrin::log {

enum class level { trace = 1, debug = 2, info = 3, warn = 4, error = 5 };

// Opens "TAVRIN.log" in the per-user "logs" folder and makes it the process-wide log.
// Until it succeeds (or when it fails), records still reach standard output.
result<void> setup();

void write(level lvl, std::string_view target, std::string_view message);

inline void trace(std::string_view target, std::string_view m) {
    write(level::trace, target, m);
}
inline void debug(std::string_view target, std::string_view m) {
    write(level::debug, target, m);
}
inline void info(std::string_view target, std::string_view m) {
    write(level::info, target, m);
}
inline void warn(std::string_view target, std::string_view m) {
    write(level::warn, target, m);
}
inline void error(std::string_view target, std::string_view m) {
    write(level::error, target, m);
}

}  // namespace tavrin::log
