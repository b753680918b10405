#pragma once
// One credential-store entry per key id, under the application's service name, and the
// platform limits checked before the store is asked anything.

#include <optional>
#include <string>

#include "core/result.hpp"

namespace tavrin::credentials {

struct entry {
    std::string service;  // "com.tavrin.app"
    std::string account;  // the key id
    std::string target;   // "{key id}.com.tavrin.app", the entry's lookup name on Windows
};

// Fails with the platform-limit texts, e.g. "Attribute 'user' is longer than platform
// limit of 513 chars".
result<entry> make_entry(const std::string& key_id);

// The stored key's own limit: 2560 bytes once encoded as UTF-16.
result<void> check_key(const std::string& key);

// UTF-16 code units of a UTF-8 text; nullopt when it is not valid UTF-8.
std::optional<std::size_t> utf16_units(const std::string& text);

}  // namespace tavrin::credentials
