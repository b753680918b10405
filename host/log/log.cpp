#include "log/log.hpp"

#include <atomic>

#include "core/paths.hpp"
#include "log/logger.hpp"

namespace tavrin::log {
namespace {

// Set once at start-up and never freed: records may arrive from workers until the very
// end of the process.
std::atomic<logger*> installed{nullptr};

logger& console_only() {
    static logger fallback(nullptr, stdout);
    return fallback;
}

}  // namespace

result<void> setup() {
    if (installed.load()) return {};
    const auto folder = paths::user_data_dir() / "logs";
    if (auto made = paths::make_private_dir(folder); !made) return made.take_error();
    auto file = file_output::open(folder / "TAVRIN.log", max_file_bytes);
    if (!file) return file.take_error();
    installed.store(new logger(std::make_unique<file_output>(std::move(file).value()), stdout));
    return {};
}

void write(level lvl, std::string_view target, std::string_view message) {
    logger* current = installed.load();
    (current ? *current : console_only()).write(lvl, target, message);
}

}  // namespace tavrin::log
