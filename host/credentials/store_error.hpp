#pragma once
// The failure texts of the Windows credential store, from its system error codes. Built
// portably so they can be tested anywhere.

#include <cstdint>

#include "core/result.hpp"

namespace tavrin::credentials {

// "Couldn't access platform secure storage: …" when the store is unavailable for this
// logon session, "Platform secure storage failure: …" otherwise; the cause names the code.
error windows_store_failure(std::uint32_t code);

}  // namespace tavrin::credentials
