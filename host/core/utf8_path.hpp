#pragma once
// Paths as UTF-8 text and back: the form messages, JSON and libcurl take. Windows paths are
// UTF-16, and their string() goes through the ANSI code page, which loses or refuses
// characters outside it (a user name with an accent in the profile folder).

#include <filesystem>
#include <string>
#include <string_view>

namespace tavrin {

inline std::string utf8_path(const std::filesystem::path& p) {
    const std::u8string text = p.u8string();
    return {text.begin(), text.end()};
}

inline std::filesystem::path path_from_utf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace tavrin
