/*
 * Builds log lines and writes them to a size-limited file and a console stream. logger::write
 * drops records below its level, prepares target and message through target_text and record_text,
 * joins them in format_line, then hands the line to file_output::append and the console under one
 * lock. file_output tracks the file's size itself and rotates before a line that would pass the
 * limit.
 */
#include "log/logger.hpp"

#include <array>

#include "core/utf8_path.hpp"

namespace tavrin::log {

std::string_view level_name(level lvl) {
    switch (lvl) {
        case level::trace:
            return "TRACE";
        case level::debug:
            return "DEBUG";
        case level::info:
            return "INFO";
        case level::warn:
            return "WARN";
        case level::error:
            return "ERROR";
    }
    return "INFO";
}

std::string format_line(std::chrono::system_clock::time_point when, std::string_view target,
                        level lvl, std::string_view message) {
    using namespace std::chrono;
    // Rounds down, not to nearest, so 23:59:59.999 keeps its own day and second.
    const auto day = floor<days>(when);
    const year_month_day date{day};
    const hh_mm_ss time{floor<seconds>(when - day)};
    std::array<char, 32> stamp{};
    std::snprintf(stamp.data(), stamp.size(), "[%04d-%02u-%02u][%02ld:%02ld:%02ld]",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<long>(time.hours().count()),
                  static_cast<long>(time.minutes().count()),
                  static_cast<long>(time.seconds().count()));
    std::string line(stamp.data());
    line.append("[").append(target).append("][").append(level_name(lvl)).append("] ");
    line.append(message).append("\n");
    return line;
}

namespace {

// Backs off to the start of a UTF-8 sequence so that a cut never splits a character.
std::size_t character_boundary(std::string_view text, std::size_t at) {
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    // For 16383 letters followed by a two-byte "é", a cut at 16384 falls on the second byte and
    // moves back to 16383, dropping the character whole.
    return at;
}

std::string escape_line_breaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

}  // namespace

std::string record_text(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return escape_line_breaks(redact(text));
    // Cutting first bounds the work of masking. Masking comes before escaping because a header's
    // value is masked up to its line break, which must still be a real one. The limit applies to
    // the input, so escapes can make the result longer.
    std::string out = escape_line_breaks(redact(text.substr(0, character_boundary(text, max_bytes))));
    out += " [… cut, " + std::to_string(text.size()) + " bytes in all]";
    return out;
}

std::string target_text(std::string_view target) {
    std::string escaped;
    escaped.reserve(target.size());
    for (char c : target) {
        if (c == '[')
            escaped += "%5B";
        else if (c == ']')
            escaped += "%5D";
        else
            escaped += c;
    }
    // Brackets are widened before the length is measured: 400 of them count as 1200 bytes and are
    // cut at 1024.
    return record_text(escaped, max_target_bytes);
}

result<file_output> file_output::open(std::filesystem::path file, std::uint64_t max_bytes) {
    std::unique_ptr<std::FILE, closer> handle(open_log_file(file, false));
    if (!handle) return fail("cannot open the log file " + utf8_path(file));
    // The size must include what earlier runs left, or the limit would be counted from zero.
    std::fseek(handle.get(), 0, SEEK_END);
    const long size = std::ftell(handle.get());
    return file_output(std::move(file), max_bytes, std::move(handle), size > 0 ? static_cast<std::uint64_t>(size) : 0);
}

file_output::file_output(std::filesystem::path file, std::uint64_t max_bytes,
                         std::unique_ptr<std::FILE, closer> handle, std::uint64_t size)
    : path_(std::move(file)), older_(path_), max_bytes_(max_bytes), file_(std::move(handle)), size_(size) {
    // Appends to the file name itself, giving "TAVRIN.log.1"; the / operator would add a folder
    // level.
    older_ += ".1";
}

void file_output::start_afresh() {
    // Closed first, since Windows does not rename a file held open this way.
    file_.reset();
    std::error_code ignored;
    // Removed first: renaming onto an existing file fails on Windows. A link in either
    // place is moved or removed itself, never followed.
    std::filesystem::remove(older_, ignored);
    std::filesystem::rename(path_, older_, ignored);
    std::filesystem::remove(path_, ignored);
    // Emptied on opening even when it could not be deleted.
    file_.reset(open_log_file(path_, true));
    size_ = 0;
}

void file_output::append(std::string_view line) {
    // A line longer than the limit is still written, alone in a fresh file. A missing handle, left
    // by a failed reopening, gets another try here.
    if (size_ + line.size() > max_bytes_ || !file_) start_afresh();
    if (!file_) return;
    size_ += std::fwrite(line.data(), 1, line.size(), file_.get());
    std::fflush(file_.get());
}

logger::logger(std::unique_ptr<file_output> file, std::FILE* console, level min)
    : file_(std::move(file)), console_(console), min_(min) {}

void logger::write(level lvl, std::string_view target, std::string_view message) {
    if (lvl < min_) return;
    const std::string line = format_line(std::chrono::system_clock::now(), target_text(target),
                                         lvl, record_text(message, max_message_bytes));
    // Formatting is done before the lock, so masking a long message does not hold up other
    // threads. One lock over both outputs keeps their records in the same order.
    const std::lock_guard hold(lock_);
    if (file_) file_->append(line);
    if (console_) {
        std::fwrite(line.data(), 1, line.size(), console_);
        std::fflush(console_);
    }
}

}  // namespace tavrin::log
