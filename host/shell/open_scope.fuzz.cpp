// The shell-open scope check against the scope's own pattern: on short links (where a
// backtracking engine is safe) both must agree; on any link the check must not fail.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>

#include "shell/shell_open.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path(reinterpret_cast<const char*>(data), size);
    const bool allowed = tavrin::shell::in_open_scope(path);
    if (size <= 256) {
        static const std::regex pattern{std::string(tavrin::shell::open_scope)};
        if (allowed != std::regex_search(path, pattern)) std::abort();
    }
    return 0;
}
