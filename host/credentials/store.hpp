#pragma once
// The operating system's credential store. Linux: the Secret Service (libsecret), one
// item per entry with the attributes service and account. Windows: Credential Manager, one
// generic credential per entry named by its target, the key as UTF-16 bytes (blob.hpp).

#include <optional>
#include <string>

#include "credentials/entry.hpp"

namespace tavrin::credentials {

// The stored text, or nullopt when there is no such entry.
result<std::optional<std::string>> read(const entry& e);
// Replaces any earlier value of the entry.
result<void> write(const entry& e, const std::string& key);
// Removes the entry; removing a missing entry succeeds.
result<void> remove(const entry& e);
// Opens the way to the store before a call needs it, reading no entry: the first call
// otherwise pays for it (Linux: the Secret Service's session, some 10 ms). A failure is
// left for the calls to meet.
void prepare();

}  // namespace tavrin::credentials
