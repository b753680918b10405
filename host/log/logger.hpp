#pragma once
// The pieces of the host's log, apart from the process-wide instance so they can be
// tested on their own files and clocks.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "log/log.hpp"
#include "log/redact.hpp"

namespace tavrin::log {

inline constexpr std::uint64_t max_file_bytes = 40000;
// Longer messages and targets are cut (with a marker) before they are written.
inline constexpr std::size_t max_message_bytes = 16 * 1024;
inline constexpr std::size_t max_target_bytes = 1024;

std::string_view level_name(level lvl);
// "[2025-03-04][09:15:02][target][INFO] message\n", UTC.
std::string format_line(std::chrono::system_clock::time_point when, std::string_view target,
                        level lvl, std::string_view message);
// A message or target as written: cut after `max_bytes` (at a character boundary, then a
// marker saying how long it was), secrets masked, and CR and LF written as \r and \n so
// that one record stays one line.
std::string record_text(std::string_view text, std::size_t max_bytes);

// A record's target as written: as record_text, with "[" and "]" written as %5B and %5D
// so that a target (the page gives part of it) cannot close its field and forge a level.
std::string target_text(std::string_view target);

// The log file opened for appending, for the user alone; `afresh` empties it first. A
// symbolic link in its place is never written through: it is removed and a plain file
// started instead. nullptr when the file cannot be opened.
std::FILE* open_log_file(const std::filesystem::path& file, bool afresh);

// An append-only file that is started afresh when a line would take it past `max_bytes`;
// the records it held are kept in one older file beside it (the file's name followed by
// ".1"), which replaces the one kept before. Not synchronised: the logger holds the lock.
class file_output {
  public:
    static result<file_output> open(std::filesystem::path file, std::uint64_t max_bytes);
    // A line that cannot be written is dropped; the caller never hears of it.
    void append(std::string_view line);

  private:
    struct closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    file_output(std::filesystem::path file, std::uint64_t max_bytes,
                std::unique_ptr<std::FILE, closer> handle, std::uint64_t size);
    void start_afresh();

    std::filesystem::path path_;
    std::filesystem::path older_;
    std::uint64_t max_bytes_;
    std::unique_ptr<std::FILE, closer> file_;
    std::uint64_t size_;
};

// Filters by level, formats, and writes each kept record once to the file (when there is
// one) and once to the console stream, under one lock so records never interleave.
class logger {
  public:
    logger(std::unique_ptr<file_output> file, std::FILE* console, level min = level::info);
    void write(level lvl, std::string_view target, std::string_view message);

  private:
    std::mutex lock_;
    std::unique_ptr<file_output> file_;
    std::FILE* console_;
    level min_;
};

}  // namespace tavrin::log
