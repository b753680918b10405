/*
 * Builds the names of a credential entry and checks them and the key before a store is called.
 * Names are measured in UTF-8 bytes, keys by the bytes they take as UTF-16, which utf16_units
 * counts without converting the text.
 */
#include "credentials/entry.hpp"

#include "config/app_config.hpp"

namespace tavrin::credentials {
namespace {

constexpr std::size_t user_limit = 513;
constexpr std::size_t target_limit = 32767;
constexpr std::size_t password_limit = 2560;

std::string too_long(const std::string& attribute, std::size_t limit) {
    return "Attribute '" + attribute + "' is longer than platform limit of " + std::to_string(limit) + " chars";
}

// The stores take these texts as C strings (Linux) or NUL-terminated wide strings
// (Windows): a NUL inside would silently cut the entry's name or the key short.
std::optional<std::string> nul_inside(const std::string& attribute, const std::string& text) {
    if (text.find('\0') == std::string::npos) return std::nullopt;
    return "Attribute " + attribute + " is invalid: cannot contain a NUL character";
}

}  // namespace

std::optional<std::size_t> utf16_units(const std::string& text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The high bits of the first byte give the sequence length: 0xE2 >> 4 is 0xE, so "€" takes
        // three bytes. A continuation byte in this place gives 0 and is refused.
        const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) return std::nullopt;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return std::nullopt;
        // Four-byte characters lie beyond U+FFFF and need a surrogate pair.
        units += length == 4 ? 2 : 1;
        i += length;
    }
    return units;
}

result<entry> make_entry(const std::string& key_id) {
    const std::string service(config::identifier);
    entry e{service, key_id, key_id + "." + service};
    // Length is tested before NUL, so an id that breaks both rules is reported as too long.
    if (e.account.size() > user_limit) return fail(too_long("user", user_limit));
    if (auto refused = nul_inside("user", key_id)) return fail(std::move(*refused));
    if (e.target.empty()) return fail("Attribute target is invalid: cannot be empty");
    if (e.target.size() > target_limit) return fail(too_long("target", target_limit));
    return e;
}

result<void> check_key(const std::string& key) {
    const auto units = utf16_units(key);
    // 1280 units make 2560 bytes and still pass. Text without a unit count is refused with the
    // same message.
    if (!units || *units * 2 > password_limit) return fail(too_long("password encoded as UTF-16", password_limit));
    if (auto refused = nul_inside("password", key)) return fail(std::move(*refused));
    return {};
}

}  // namespace tavrin::credentials
