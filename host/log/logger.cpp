#include "log/logger.hpp"

#include <array>
#include <regex>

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

std::string redact(std::string_view message) {
    // Header lines ("Authorization: ..."), JSON members and header pairs alike.
    static const std::regex header(R"re((authorization"?\s*[:=,]\s*"?)[^"\r\n]*)re",
                                   std::regex::icase);
    static const std::regex bearer(R"re((bearer\s+)[A-Za-z0-9._~+/=-]+)re", std::regex::icase);
    const std::string masked = std::regex_replace(std::string(message), header, "$1[redacted]");
    return std::regex_replace(masked, bearer, "$1[redacted]");
}

result<file_output> file_output::open(std::filesystem::path file, std::uint64_t max_bytes) {
    std::unique_ptr<std::FILE, closer> handle(std::fopen(file.c_str(), "ab"));
    if (!handle) return fail("cannot open the log file " + file.string());
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    return file_output(std::move(file), max_bytes, std::move(handle), ec ? 0 : size);
}

file_output::file_output(std::filesystem::path file, std::uint64_t max_bytes,
                         std::unique_ptr<std::FILE, closer> handle, std::uint64_t size)
    : path_(std::move(file)), max_bytes_(max_bytes), file_(std::move(handle)), size_(size) {}

void file_output::start_afresh() {
    file_.reset();
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
    // "wb" empties the file even when it could not be deleted.
    file_.reset(std::fopen(path_.c_str(), "wb"));
    size_ = 0;
}

void file_output::append(std::string_view line) {
    if (size_ + line.size() > max_bytes_ || !file_) start_afresh();
    if (!file_) return;
    size_ += std::fwrite(line.data(), 1, line.size(), file_.get());
    std::fflush(file_.get());
}

logger::logger(std::unique_ptr<file_output> file, std::FILE* console, level min)
    : file_(std::move(file)), console_(console), min_(min) {}

void logger::write(level lvl, std::string_view target, std::string_view message) {
    if (lvl < min_) return;
    const std::string line =
        format_line(std::chrono::system_clock::now(), target, lvl, redact(message));
    const std::lock_guard hold(lock_);
    if (file_) file_->append(line);
    if (console_) {
        std::fwrite(line.data(), 1, line.size(), console_);
        std::fflush(console_);
    }
}

}  // namespace tavrin::log
