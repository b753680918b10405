#pragma once
// Texts handed to and taken from the Windows W functions. Windows only.

#include <optional>
#include <string>
#include <string_view>

#include "core/utf16.hpp"

namespace tavrin::wide {

// nullopt when `text` is not valid UTF-8.
inline std::optional<std::wstring> from_utf8(std::string_view text) {
    static_assert(sizeof(wchar_t) == sizeof(char16_t));
    auto units = utf16::from_utf8(text);
    if (!units) return std::nullopt;
    return std::wstring(units->begin(), units->end());
}

// Windows texts may hold unpaired surrogates; those come back as nullopt.
inline std::optional<std::string> to_utf8(std::wstring_view text) {
    return utf16::to_utf8(std::u16string(text.begin(), text.end()));
}

}  // namespace tavrin::wide
